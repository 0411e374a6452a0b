#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A batch of titled text files converted by kurvato-cli with the settings given and with
# --auto, one input at a time (-j 1) and on every core, run alternately. Prints medians of CPU
# time (user + system) and wall time from /usr/bin/time -f '%U %S %e', and the ratios of --auto
# to the settings given.
#
#   bench/auto_batch.sh BUILD_DIR [RUNS] [FILES] [POINTS] [SHARED_DIR]
#
# Defaults: 5 runs of 200 files of 20,000 points each, made by ../shared/bench/gen_text.py.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: auto_batch.sh BUILD_DIR [RUNS] [FILES] [POINTS] [SHARED_DIR]}")
runs=${2:-5}
files=${3:-200}
points=${4:-20000}
shared=$(realpath "${5:-$repo/../shared}")
cli=$build/src/cli/kurvato-cli
[[ -x $cli ]] || { echo "missing $cli (build kurvato-cli)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
cp "$shared"/bench/*.py "$work"/
cd "$work"
/usr/bin/python3 gen_text.py "$points" one.txt
inputs=()
for ((i = 0; i < files; i++)); do
  cp one.txt "m$i.txt"
  inputs+=("m$i.txt")
done

constants=(--set ind_emod=1141 --set ind_ny=0.07 --set sample_ny=0.3 --set eff_emod=200
  --set hardness=10)
given=(--mode indent-text --set load_column=2 --set load_column_unit=2 --set depth_column=3
  --set depth_column_unit=3 --set time_column=1 --set time_column_unit=0)

# One run: prints "cpu_seconds wall_seconds".
measure() {
  /usr/bin/time -o time.log -f '%U %S %e' "$@" > /dev/null 2> run.err ||
    { cat run.err >&2; exit 1; }
  awk 'END { printf "%.3f %.3f\n", $1 + $2, $3 }' time.log
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A cpu wall
cases=("given -j 1" "auto -j 1" "given -j $(nproc)" "auto -j $(nproc)")
for ((r = 0; r < runs; r++)); do
  for c in "${cases[@]}"; do
    read -r kind _ jobs <<< "$c"
    args=("${constants[@]}")
    if [[ $kind == given ]]; then args+=("${given[@]}"); else args+=(--auto); fi
    read -r u w <<< "$(measure "$cli" -j "$jobs" "${args[@]}" "${inputs[@]}")"
    cpu[$c]+="$u "
    wall[$c]+="$w "
  done
done
med() { tr ' ' '\n' <<< "$1" | sed '/^$/d' | median; }
printf '%s files of %s points, %s runs (medians)\n' "$files" "$points" "$runs"
for c in "${cases[@]}"; do
  printf '%-14s CPU %7.3f s   wall %7.3f s\n' "$c" "$(med "${cpu[$c]}")" "$(med "${wall[$c]}")"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf -- '--auto / given, CPU: -j 1 %sx, -j %s %sx; wall on %s cores: %sx\n' \
  "$(ratio "$(med "${cpu[auto -j 1]}")" "$(med "${cpu[given -j 1]}")")" "$(nproc)" \
  "$(ratio "$(med "${cpu[auto -j $(nproc)]}")" "$(med "${cpu[given -j $(nproc)]}")")" "$(nproc)" \
  "$(ratio "$(med "${wall[auto -j $(nproc)]}")" "$(med "${wall[given -j $(nproc)]}")")"
