#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Series workbooks: kurvato-cli --mode indent-series-excel against the same conversion written
# in Python (bench/series_python.py: openpyxl for .xlsx, xlrd for .xls), run alternately.
#
# Usage: bench/series_vs_python.sh BUILD_DIR [RUNS] [SHEETS] [ROWS]
#   BUILD_DIR  a build with the target kurvato-cli
#   RUNS       runs of each program per workbook (default 5)
#   SHEETS     measurements per workbook (default 50), ROWS rows per measurement (default 5000)
# KVT_BENCH_SERIES_DIR=folder keeps the workbooks there (writing them takes a minute or two).
#
# Every run starts without curve files. Printed per workbook and program: medians of wall
# time, CPU time (user + system) and peak resident memory, and Python's time over kurvato-cli's.
# kurvato-cli runs on all cores (the default) and, as a reference, with -j 1 (one thread).
set -euo pipefail

BUILD=${1:?usage: $0 BUILD_DIR [RUNS] [SHEETS] [ROWS]}
RUNS=${2:-5}
SHEETS=${3:-50}
ROWS=${4:-5000}
HERE=$(cd "$(dirname "$0")" && pwd)
CLI=$(cd "$BUILD" && pwd)/src/cli/kurvato-cli
PY=/usr/bin/python3
export LC_ALL=C

if [ -n "${KVT_BENCH_SERIES_DIR:-}" ]; then
  WORK=$KVT_BENCH_SERIES_DIR
  mkdir -p "$WORK"
else
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
fi

for ext in xlsx xls; do
  book=$WORK/series_${SHEETS}x${ROWS}.$ext
  if [ ! -f "$book" ]; then
    echo "writing $book" >&2
    "$PY" "$HERE/series_python.py" make "$book" "$SHEETS" "$ROWS"
  fi
done

# Panel of the series: time column 1 in s, load 2 in mN, depth 3 in nm; summary columns x 2,
# y 3, hardness 4, modulus 5.
cat > "$WORK/kvt.ini" <<'INI'
[settings]
eff_emod=200
eff_emod_unit=1
hardness=2.5
hardness_unit=1
ind_emod=1141
ind_emod_unit=1
ind_ny=0.07
sample_ny=0.3
load_column=2
load_column_unit=2
depth_column=3
depth_column_unit=3
time_column=1
time_column_unit=0
eff_emod_column=5
hardness_column=4
x_pos_column=2
y_pos_column=3
measurement_indentation=1
mode_ind_single_text=0
mode_ind_series_excel=1
INI

JOBS_OPTION=no
if "$CLI" --help 2>&1 | grep -q -- '-j'; then JOBS_OPTION=yes; fi

# run NAME COMMAND...: one run without curve files, "wall cpu peak_kb" appended to NAME.txt.
run() {
  local name=$1
  shift
  rm -f "$WORK"/*.qvop
  /usr/bin/time -f "%e %U %S %M" -o "$WORK/time.txt" "$@" > /dev/null
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$WORK/time.txt" >> "$WORK/$name.txt"
}

median() {  # column of a result file
  awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "load before: $(uptime)"
printf '%-6s %-22s %9s %9s %9s\n' book program "wall s" "CPU s" "peak MB"
for ext in xlsx xls; do
  book=$WORK/series_${SHEETS}x${ROWS}.$ext
  python_name=openpyxl
  [ "$ext" = xls ] && python_name=xlrd
  rm -f "$WORK"/kvt_*.txt "$WORK"/py_*.txt
  for ((i = 1; i <= RUNS; i++)); do
    run "kvt_$ext" "$CLI" --settings "$WORK/kvt.ini" --mode indent-series-excel "$book"
    run "py_$ext" "$PY" "$HERE/series_python.py" convert "$book"
    if [ "$JOBS_OPTION" = yes ]; then
      run "kvt1_$ext" "$CLI" -j 1 --settings "$WORK/kvt.ini" --mode indent-series-excel "$book"
    fi
  done
  for prog in kvt py kvt1; do
    f=$WORK/${prog}_$ext.txt
    [ -f "$f" ] || continue
    label=kurvato-cli
    [ "$prog" = py ] && label="python $python_name"
    [ "$prog" = kvt1 ] && label="kurvato-cli -j 1"
    printf '%-6s %-22s %9s %9s %9.1f\n' ".$ext" "$label" "$(median "$f" 1)" "$(median "$f" 2)" \
      "$(awk "BEGIN { print $(median "$f" 3) / 1024 }")"
  done
  awk -v p="$(median "$WORK/py_$ext.txt" 1)" -v k="$(median "$WORK/kvt_$ext.txt" 1)" \
    -v pc="$(median "$WORK/py_$ext.txt" 2)" -v kc="$(median "$WORK/kvt_$ext.txt" 2)" \
    -v e="$ext" 'BEGIN { printf ".%s    python / kurvato-cli: wall %.1fx, CPU %.1fx\n", e, p / k, pc / kc }'
  rm -f "$WORK"/kvt_*.txt "$WORK"/py_*.txt "$WORK"/kvt1_*.txt
done
echo "load after: $(uptime)"
