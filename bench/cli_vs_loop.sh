#!/usr/bin/env bash
# Compares `kurvato-cli --mode indent-text` on a 1,000,000-point column text file with
# minimal_loop (a hand-written read + parse + format + write loop), by wall time, user+system
# CPU time and peak resident memory from /usr/bin/time -v. Prints the median of RUNS runs each.
#
#   bench/cli_vs_loop.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is a build with the benchmarks (KVT_BUILD_BENCH=ON); targets kurvato-cli and
# minimal_loop. KVT_BENCH_KEEP=1 keeps the work folder.
set -euo pipefail

build=$(realpath "${1:?usage: cli_vs_loop.sh BUILD_DIR [RUNS]}")
runs=${2:-5}
cli=$build/src/cli/kurvato-cli
loop=$build/bench/minimal_loop
for program in "$cli" "$loop"; do
  [[ -x $program ]] || { echo "missing $program (build kurvato-cli and minimal_loop)" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
[[ ${KVT_BENCH_KEEP:-0} == 1 ]] || trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# 1,000,000 points: time [s], load [mN], depth [nm], like a device export with a header line.
awk 'BEGIN {
  print "Time (s)\tLoad (mN)\tDepth (nm)";
  for (i = 0; i < 1000000; i++) {
    t = i * 0.0005; x = i / 1000000;
    printf "%.4f\t%.6f\t%.4f\n", t, 50 * x * x + 0.001 * (i % 7), 1200 * x + 0.01 * (i % 13);
  }
}' > "$work/curve.txt"
cat > "$work/kvt.ini" <<'INI'
[settings]
eff_emod=200
hardness=2.5
ind_emod=1141
ind_ny=0.07
sample_ny=0.3
time_column=1
time_column_unit=0
load_column=2
load_column_unit=2
depth_column=3
depth_column_unit=3
INI
input_bytes=$(stat -c %s "$work/curve.txt")

# One run: prints "wall_seconds cpu_seconds peak_kB".
measure() {
  local log=$work/time.log
  if ! (cd "$work" && /usr/bin/time -v "$@" > /dev/null 2> "$log"); then
    cat "$log" >&2
    exit 1
  fi
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); w = 0; for (i = 1; i <= n; i++) w = w * 60 + p[i] }
    /User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident/ { m = $2 }
    END { printf "%.3f %.3f %d\n", w, u + s, m }' "$log"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

report() {
  local name=$1; shift
  local results=()
  for ((r = 0; r < runs; r++)); do results+=("$(measure "$@")"); done
  local wall cpu rss
  wall=$(printf '%s\n' "${results[@]}" | awk '{ print $1 }' | median)
  cpu=$(printf '%s\n' "${results[@]}" | awk '{ print $2 }' | median)
  rss=$(printf '%s\n' "${results[@]}" | awk '{ print $3 }' | median)
  printf '%-14s wall %6.3f s   cpu %6.3f s   peak %7.1f MB\n' "$name" "$wall" "$cpu" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  eval "${name//-/_}_wall=$wall ${name//-/_}_cpu=$cpu ${name//-/_}_rss=$rss"
}

echo "input: 1,000,000 points, $(awk -v b="$input_bytes" 'BEGIN { printf "%.1f MB", b / 1048576 }'); median of $runs runs"
report minimal_loop "$loop" curve.txt loop.qvop
report kurvato-cli "$cli" --mode indent-text curve.txt
awk -v cw="$kurvato_cli_wall" -v lw="$minimal_loop_wall" -v cc="$kurvato_cli_cpu" \
    -v lc="$minimal_loop_cpu" -v rss="$kurvato_cli_rss" -v b="$input_bytes" 'BEGIN {
  printf "time ratio (wall) %.2f, (cpu) %.2f  [target <= 2]\n", cw / lw, cc / lc;
  printf "peak memory / input size %.2f  [target < 10]\n", rss * 1024 / b }'
