#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A series workbook converted by kurvato-cli with the settings given and with --auto (the same
# columns given, so both write the same files), run alternately. Prints medians of CPU time
# (user + system), wall time and peak resident memory from /usr/bin/time, the ratio of --auto to
# the settings given, and whether the curve files of the two are byte-identical.
#
#   bench/auto_workbook.sh BUILD_DIR [RUNS] [SHEETS] [ROWS] [FORMAT]
#
# Defaults: 5 runs of a .xlsx workbook of 50 measurement sheets of 20,000 rows
# (bench/series_python.py make, which needs python3-openpyxl, or python3-xlwt for FORMAT xls).
# KVT_BENCH_SERIES_DIR=folder keeps the workbook there.
set -euo pipefail

build=$(realpath "${1:?usage: auto_workbook.sh BUILD_DIR [RUNS] [SHEETS] [ROWS] [FORMAT]}")
runs=${2:-5}
sheets=${3:-50}
rows=${4:-20000}
format=${5:-xlsx}
here=$(cd "$(dirname "$0")" && pwd)
cli=$build/src/cli/kurvato-cli
[[ -x $cli ]] || { echo "missing $cli (build kurvato-cli)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
export LC_ALL=C

if [[ -n ${KVT_BENCH_SERIES_DIR:-} ]]; then
  store=$KVT_BENCH_SERIES_DIR
  mkdir -p "$store"
else
  store=$(mktemp -d)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"; [[ -n ${KVT_BENCH_SERIES_DIR:-} ]] || rm -rf "$store"' EXIT
book=$store/series_${sheets}x${rows}.$format
if [[ ! -f $book ]]; then
  echo "writing $book" >&2
  /usr/bin/python3 "$here/series_python.py" make "$book" "$sheets" "$rows"
fi
cp "$book" "$work/b.$format"
cd "$work"

# The panel of the series: time column 1 in s, load 2 in mN, depth 3 in nm; summary columns x 2,
# y 3, hardness 4, modulus 5.
columns=(--set load_column=2 --set load_column_unit=2 --set depth_column=3
  --set depth_column_unit=3 --set time_column=1 --set time_column_unit=0
  --set eff_emod_column=5 --set hardness_column=4 --set x_pos_column=2 --set y_pos_column=3
  --set ind_emod=1141 --set ind_ny=0.07 --set sample_ny=0.3)
given=(--mode indent-series-excel "${columns[@]}")
auto=(--auto --mode indent-series-excel "${columns[@]}")

# run NAME ARGS...: one conversion without curve files, "cpu wall peak_kb" appended to NAME.txt.
run() {
  local name=$1
  shift
  rm -rf out && mkdir out
  /usr/bin/time -f "%U %S %e %M" -o time.txt "$cli" -o out "$@" "b.$format" > /dev/null
  awk '{ printf "%.3f %s %s\n", $1 + $2, $3, $4 }' time.txt >> "$name.txt"
}

median() {  # column of a result file
  awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

run given "${given[@]}" && mv out given_out
run auto "${auto[@]}" && mv out auto_out
same=yes
diff -r -q given_out auto_out > /dev/null || same=no
rm -f given.txt auto.txt
for ((i = 1; i <= runs; i++)); do
  run given "${given[@]}"
  run auto "${auto[@]}"
done
echo "load: $(uptime)"
printf '%-8s %9s %9s %9s\n' "" "CPU s" "wall s" "peak MB"
for name in given auto; do
  printf '%-8s %9s %9s %9.1f\n' "$name" "$(median $name.txt 1)" "$(median $name.txt 2)" \
    "$(awk "BEGIN { print $(median $name.txt 3) / 1024 }")"
done
awk -v a="$(median auto.txt 1)" -v g="$(median given.txt 1)" -v s="$same" \
  'BEGIN { printf "--auto / given: CPU %.2fx; curve files byte-identical: %s\n", a / g, s }'
