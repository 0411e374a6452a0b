#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of kurvato-cli as bash runs it: for each case the words as bash splits
# the line (with the default COMP_WORDBREAKS "=" is a word of its own), then the replies the
# completion gives, which readline puts in place of the text after the last word break.
# usage: completionTest.sh KURVATO-CLI COMPLETION-SCRIPT
set -uo pipefail
cli=$(realpath "$1")
script=$(realpath "$2")
system=/usr/share/bash-completion/bash_completion
if [[ ! -r $system ]]; then
    echo "bash-completion is not installed ($system); tools/deps.sh installs it"
    exit 77
fi
PATH="$(dirname "$cli"):$PATH"
# shellcheck source=/dev/null
source "$system"
# shellcheck source=/dev/null
source "$script"
# compopt only works while bash itself completes; what it sets is not checked here.
compopt() { :; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
# check WORDBREAKS EXPECTED LINE: completes LINE at its end; EXPECTED is the replies sorted and
# joined by blanks. The words are split as bash splits them: at blanks, and around each "="
# when "=" is a word break.
check() {
    local breaks=$1 expected=$2 line=$3 token
    COMP_WORDS=()
    for token in $line; do
        while [[ $breaks == *=* && $token == *=* ]]; do
            [[ -n ${token%%=*} ]] && COMP_WORDS+=("${token%%=*}")
            COMP_WORDS+=("=")
            token=${token#*=}
        done
        [[ -n $token ]] && COMP_WORDS+=("$token")
    done
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#COMP_LINE}
    COMP_WORDBREAKS=$breaks
    COMPREPLY=()
    _kurvato_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line' (word breaks '$breaks'): got '$got', want '$expected'"
        failures=$((failures + 1))
    fi
}
default=$' \t\n"\'><=;|&(:'
plain=$' \t\n"\'><;|&(:'

# Values after KEY=, one case per kind of key: units, switches, columns, numbers.
check "$default" "mN" "kurvato-cli --set load_column_unit=m"
check "$default" "GPa" "kurvato-cli --set eff_emod_unit=G"
check "$default" "0 1" "kurvato-cli --set measurement_scratch="
check "$default" "2 20" "kurvato-cli --set time_column=2"
check "$default" "" "kurvato-cli --set ind_emod="
# Without "=" among the word breaks the reply carries the key.
check "$plain" "load_column_unit=mN" "kurvato-cli --set load_column_unit=m"
# Keys, commands and the help of a command.
check "$default" "load_column= load_column_unit=" "kurvato-cli --set load_col"
check "$default" "list-keys list-profiles" "kurvato-cli list-"
check "$default" "inspect" "kurvato-cli help ins"
check "$default" "indent-series-excel indent-series-excel-text" "kurvato-cli --mode indent-s"
check "$default" "hysitron-hld hysitron-txt" "kurvato-cli --profile hysitron-"

if ((failures > 0)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "all completion cases passed"
