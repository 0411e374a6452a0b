#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Text conversion of kurvato-cli against the hand-optimised yardstick of ../shared/bench, run
# alternately, plus the update of an existing curve file and the memory bounds of INI and text
# inputs. Prints medians of CPU time (user + system) and peak resident memory from
# /usr/bin/time -f '%U %S %M', and the ratios.
#
#   bench/cli_vs_loop.sh BUILD_DIR [RUNS] [SHARED_DIR]
#
# BUILD_DIR holds src/cli/kurvato-cli. SHARED_DIR (default: ../shared beside the repository)
# holds bench/ (limit_convert.cpp, gen_text.py) and robustness/ (many_sections.py,
# many_lines.py). Needs g++, python3-numpy and /usr/bin/time. KVT_BENCH_KEEP=1 keeps the
# work folder; KVT_BENCH_LINES sets the points of the text memory case (default 10,000,000).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: cli_vs_loop.sh BUILD_DIR [RUNS] [SHARED_DIR]}")
runs=${2:-5}
shared=$(realpath "${3:-$repo/../shared}")
cli=$build/src/cli/kurvato-cli
lines=${KVT_BENCH_LINES:-10000000}
[[ -x $cli ]] || { echo "missing $cli (build kurvato-cli)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
python=/usr/bin/python3

work=$(mktemp -d)
[[ ${KVT_BENCH_KEEP:-0} == 1 ]] || trap 'rm -rf "$work"' EXIT
export LC_ALL=C
cp "$shared"/bench/*.py "$shared"/bench/limit_convert.cpp "$work"/
cp "$shared"/robustness/many_sections.py "$shared"/robustness/many_lines.py "$work"/
cd "$work"
g++ -O2 -std=c++20 -o limit_convert limit_convert.cpp
"$python" gen_text.py 1000000 text_1m.txt

settings=(--keep-surface-detection --set load_column=2 --set load_column_unit=2
  --set depth_column=3 --set depth_column_unit=3 --set time_column=1 --set time_column_unit=0
  --set ind_emod=1141 --set ind_ny=0.07 --set sample_ny=0.3 --set eff_emod=200 --set hardness=10)

# One run: prints "cpu_seconds peak_kB exit_status".
measure() {
  local status=0
  /usr/bin/time -o time.log -f '%U %S %M' "$@" > /dev/null 2> run.err || status=$?
  awk -v s="$status" 'END { printf "%.3f %d %d\n", $1 + $2, $3, s }' time.log
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column_of() { awk -v c="$1" '{ print $c }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# --- Fresh conversion and update in place, alternating with the yardstick -------------------
./limit_convert text_1m.txt limit.qvop
printf '[lab]\r\noperator=B. Meyer\r\n' > lab.qvop
cat limit.qvop >> lab.qvop                     # an existing curve file with a foreign section
printf '[lab]\r\noperator=B. Meyer\r\n\r\n' > expected_update.qvop
cat limit.qvop >> expected_update.qvop         # what the update must give
lim=() fresh=() update=()
for ((r = 0; r < runs; r++)); do
  lim+=("$(measure ./limit_convert text_1m.txt limit.qvop)")
  rm -f text_1m.qvop
  fresh+=("$(measure "$cli" --mode indent-text "${settings[@]}" text_1m.txt)")
  cmp -s text_1m.qvop limit.qvop || { echo "fresh output differs from the yardstick's" >&2; exit 1; }
  cp lab.qvop text_1m.qvop
  update+=("$(measure "$cli" --mode indent-text "${settings[@]}" text_1m.txt)")
  cmp -s text_1m.qvop expected_update.qvop || { echo "updated file is not as expected" >&2; exit 1; }
done
stat_of() { # name array... -> prints "cpu peak"
  local cpu peak
  cpu=$(printf '%s\n' "$@" | column_of 1 | median)
  peak=$(printf '%s\n' "$@" | column_of 2 | median)
  echo "$cpu $peak"
}
read -r lim_cpu lim_peak <<< "$(stat_of "${lim[@]}")"
read -r fresh_cpu fresh_peak <<< "$(stat_of "${fresh[@]}")"
read -r update_cpu update_peak <<< "$(stat_of "${update[@]}")"

echo "machine load: $(uptime | sed 's/.*load average/load average/')"
echo "input: 1,000,000 points, $(stat -c %s text_1m.txt) bytes; median of $runs alternating runs"
printf '%-34s %8s %10s %s\n' "case" "CPU s" "peak MB" "ratio (target)"
printf '%-34s %8.3f %10s\n' "yardstick limit_convert" "$lim_cpu" "$(mb "$lim_peak")"
printf '%-34s %8.3f %10s %s\n' "kurvato-cli fresh" "$fresh_cpu" "$(mb "$fresh_peak")" \
  "$(awk -v a="$fresh_cpu" -v b="$lim_cpu" -v c="$fresh_peak" -v d="$lim_peak" \
    'BEGIN { printf "CPU %.2fx (<= 1.5), peak %.2fx (<= 1.3)", a / b, c / d }')"
printf '%-34s %8.3f %10s %s\n' "kurvato-cli update in place" "$update_cpu" "$(mb "$update_peak")" \
  "$(awk -v a="$update_cpu" -v b="$fresh_cpu" 'BEGIN { printf "CPU %.2fx fresh (<= 2)", a / b }')"

# --- Memory bounded by the data -------------------------------------------------------------
head -n 1002 text_1m.txt > small.txt
"$python" many_sections.py 1000 sections.ini
ini_bytes=$(stat -c %s sections.ini)
ini_limit=$(awk -v b="$ini_bytes" 'BEGIN { printf "%d", (10 * b + 20 * 1048576) / 1024 }')
peak_line() { # label peak_kB limit_kB
  printf '%-34s %10s MB   limit %s MB  %s\n' "$1" "$(mb "$2")" "$(mb "$3")" \
    "$( (($2 <= $3)) && echo ok || echo OVER)"
}
echo
echo "INI input of $ini_bytes bytes (many_sections.py 1000), limit 10 x size + 20 MB:"
mkdir -p kvtini && cp sections.ini kvtini/kvt.ini && cp small.txt kvtini/
peak=$(cd kvtini && measure "$cli" --mode indent-text "${settings[@]}" small.txt | column_of 2)
peak_line "as kvt.ini" "$peak" "$ini_limit"
rm -f small.qvop
peak=$(measure "$cli" --mode indent-text --settings sections.ini "${settings[@]}" small.txt | column_of 2)
peak_line "as --settings" "$peak" "$ini_limit"
cp sections.ini sections.qvf
peak=$(measure "$cli" --mode indent-qvf "${settings[@]}" sections.qvf | column_of 2)
peak_line "as QVF input (refused: no curve)" "$peak" "$ini_limit"
cp sections.ini small.qvop
peak=$(measure "$cli" --mode indent-text "${settings[@]}" small.txt | column_of 2)
peak_line "as existing curve file" "$peak" "$ini_limit"

"$python" many_lines.py "$lines" lines.txt
text_limit=$(awk -v n="$lines" 'BEGIN { printf "%d", (40 * n + 100 * 1048576) / 1024 }')
echo
echo "text input of $(stat -c %s lines.txt) bytes, $lines points (many_lines.py), limit 40 B/point + 100 MB:"
read -r cpu peak status <<< "$(measure "$cli" --mode indent-text --keep-surface-detection \
  --set time_column=1 --set load_column=2 --set depth_column=3 --set ind_emod=1141 \
  --set ind_ny=0.07 --set sample_ny=0.3 --set eff_emod=200 --set hardness=10 lines.txt)"
peak_line "indent-text (exit $status, ${cpu} s)" "$peak" "$text_limit"
rm -f lines.txt lines.qvop

head -c $((200 * 1048576)) /dev/zero > zeros.txt
read -r cpu peak status <<< "$(measure "$cli" --mode indent-text "${settings[@]}" zeros.txt)"
printf '%-34s %10s MB   %s s CPU, exit %s (refused at its first block)\n' \
  "200 MB of NUL bytes" "$(mb "$peak")" "$cpu" "$status"
