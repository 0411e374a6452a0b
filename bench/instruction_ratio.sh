#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions of the text conversion of kurvato-cli against the hand-optimised yardstick of
# ../shared/bench (limit_convert.cpp), counted by valgrind's callgrind: the count does not move
# with the load of a shared machine, so one run of each gives the ratio. Both outputs must be
# byte-identical. Run by hand; no test runs it.
#
#   bench/instruction_ratio.sh BUILD_DIR [POINTS ...] [-- SHARED_DIR]
#
# Defaults: 200000 and 1000000 points; SHARED_DIR ../shared beside the repository. Prints per
# size the instructions of each program, per point, and kurvato-cli's over the yardstick's.
# Needs g++, valgrind, python3-numpy. KVT_BENCH_KEEP=1 keeps the work folder.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: instruction_ratio.sh BUILD_DIR [POINTS ...] [-- SHARED_DIR]}")
shift
sizes=()
shared=$repo/../shared
while (($#)); do
  if [[ $1 == -- ]]; then
    shared=${2:?SHARED_DIR after --}
    break
  fi
  sizes+=("$1")
  shift
done
((${#sizes[@]})) || sizes=(200000 1000000)
shared=$(realpath "$shared")
cli=$build/src/cli/kurvato-cli
[[ -x $cli ]] || { echo "missing $cli (build kurvato-cli)" >&2; exit 2; }
command -v valgrind > /dev/null || { echo "needs valgrind" >&2; exit 2; }

work=$(mktemp -d)
[[ ${KVT_BENCH_KEEP:-0} == 1 ]] || trap 'rm -rf "$work"' EXIT
export LC_ALL=C
cp "$shared"/bench/*.py "$shared"/bench/limit_convert.cpp "$work"/
cd "$work"
g++ -O2 -std=c++20 -o limit_convert limit_convert.cpp

# The settings of the yardstick's job (../shared/bench/README.md).
settings=(--mode indent-text --keep-surface-detection --set load_column=2 --set load_column_unit=2
  --set depth_column=3 --set depth_column_unit=3 --set time_column=1 --set time_column_unit=0
  --set ind_emod=1141 --set ind_ny=0.07 --set sample_ny=0.3 --set eff_emod=200 --set hardness=10)

# instructions COMMAND...: the instructions callgrind counted for the command (its threads too).
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" > /dev/null 2> cg.log ||
    { cat cg.log >&2; exit 1; }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' cg.log
}

echo "load: $(uptime)"
printf '%10s %16s %16s %12s %12s %8s\n' points yardstick kurvato-cli "yard/point" "cli/point" ratio
for n in "${sizes[@]}"; do
  /usr/bin/python3 gen_text.py "$n" "text_$n.txt"
  yard=$(instructions ./limit_convert "text_$n.txt" "limit_$n.qvop")
  rm -f "text_$n.qvop"
  product=$(instructions "$cli" "${settings[@]}" "text_$n.txt")
  cmp -s "text_$n.qvop" "limit_$n.qvop" ||
    { echo "$n points: kurvato-cli's curve file differs from the yardstick's" >&2; exit 1; }
  awk -v n="$n" -v y="$yard" -v p="$product" 'BEGIN {
    printf "%10d %16.0f %16.0f %12.0f %12.0f %7.2fx\n", n, y, p, y / n, p / n, p / y }'
  rm -f "text_$n.txt" "text_$n.qvop" "limit_$n.qvop"
done
