#!/usr/bin/env bash
# `pelidor convert` and `pelidor dump` of one large analysis on every core, against the same
# commands as they ran before (one thread, zlib's deflate and inflate), all in one run.
#
# Usage: bench/export/convert_threads_bench.sh [BUILD_DIR] [BASELINE_BUILD_DIR] [REPETITIONS] [dump]
#   BUILD_DIR           the build measured (default: build/release)
#   BASELINE_BUILD_DIR  a build of the same tree configured with -DPELIDOR_LIBDEFLATE=OFF
#                       (default: build/zlib; made here, from the compile cache, if missing);
#                       run with --threads 1 it is the single-core zlib conversion of before
#   REPETITIONS         runs per case; the median is reported (default 3)
#   dump                also time `pelidor dump` (about 4 GB of JSON per run, to /dev/null)
#
# The analysis (5,000 spectra of 20,000-point plain profiles and their line spectra, about
# 160 MB) is written once into BUILD_DIR/bench-data and kept. Each case runs under
# /usr/bin/time -v; the line gives the median wall time and CPU time (user + system: the steadier
# figure on a loaded machine), spectra/s by wall time, the speed-up over the baseline, the
# output size and the largest peak resident memory of the repetitions.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
baseline=${2:-$root/build/zlib}
reps=${3:-3}
with_dump=${4:-}
spectra=5000

if [ ! -x "$baseline/tools/pelidor/pelidor" ]; then
  cmake -S "$root" -B "$baseline" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELIDOR_LIBDEFLATE=OFF \
        -DPELIDOR_TESTS=OFF -DPELIDOR_BENCH=OFF > /dev/null
  cmake --build "$baseline" --target pelidor -- -j2 > /dev/null
fi
pelidor=$build/tools/pelidor/pelidor
old=$baseline/tools/pelidor/pelidor
zelgen=$build/tools/zelgen/zelgen
for tool in "$pelidor" "$old" "$zelgen" /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done

data=$build/bench-data
analysis=$data/5000x20000.d
if [ ! -f "$analysis/analysis.zel" ]; then
  mkdir -p "$data"
  "$zelgen" -q -n $spectra --points 20000 --profile plain "$analysis"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

base_rate=""
# run LABEL OUTPUT -- command...   (prints median wall s, spectra/s, x baseline, output MB, peak MB)
run() {
  local label=$1 output=$2
  shift 3
  local walls=() cpus=() rss_max=0
  for ((r = 0; r < reps; r++)); do
    /usr/bin/time -v "$@" > "${RUN_STDOUT:-$work/stdout}" 2> "$work/time.txt" || { tail -5 "$work/time.txt" >&2; exit 1; }
    walls+=("$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$work/time.txt")")
    cpus+=("$(awk -F': ' '/(User|System) time \(seconds\)/ {s += $2} END {print s}' "$work/time.txt")")
    local rss
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    [ "$rss" -gt "$rss_max" ] && rss_max=$rss
  done
  local median cpu
  median=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  cpu=$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  [ "$output" = - ] && output=$work/stdout
  local bytes
  bytes=$(stat -c %s "$output")
  local rate
  rate=$(awk -v n=$spectra -v w="$median" 'BEGIN {printf "%.0f", n / (w < 0.01 ? 0.01 : w)}')
  [ -z "$base_rate" ] && base_rate=$rate
  awk -v l="$label" -v w="$median" -v c="$cpu" -v r="$rate" -v b="$base_rate" -v o="$bytes" -v m="$rss_max" 'BEGIN {
    printf "%-46s %6.2f s (cpu %6.2f s) %6d spectra/s %5.2fx %8.1f MB out %7.1f MB peak\n", l, w, c, r, r / b, o / 1e6, m / 1024 }'
}

echo "$(date -u +%FT%TZ) $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $spectra spectra, analysis $(( $(stat -c %s "$analysis/analysis.zel") / 1000000 )) MB; median of $reps"
echo "convert --profile --indexed (zlib arrays)"
run "before: one thread, zlib (baseline)" "$work/a.mzML" -- "$old" convert "$analysis" -o "$work/a.mzML" --profile --indexed --threads 1
run "libdeflate, --threads 1" "$work/b.mzML" -- "$pelidor" convert "$analysis" -o "$work/b.mzML" --profile --indexed --zlib --threads 1
run "libdeflate, --threads 2" "$work/c.mzML" -- "$pelidor" convert "$analysis" -o "$work/c.mzML" --profile --indexed --zlib --threads 2
run "libdeflate, --threads 4 (oversubscribed)" "$work/d.mzML" -- "$pelidor" convert "$analysis" -o "$work/d.mzML" --profile --indexed --zlib --threads 4
if "$pelidor" convert --help | grep -q -- --numpress; then
  run "numpress linear + zlib, --threads 2" "$work/e.mzML" -- "$pelidor" convert "$analysis" -o "$work/e.mzML" --profile --indexed --zlib --threads 2 --numpress linear
fi
cmp -s "$work/b.mzML" "$work/c.mzML" && echo "(threads 1 and 2 wrote identical files)"
[ "$with_dump" = dump ] || exit 0
base_rate=""
# The JSON text of 200 million numbers (about 4 GB) goes to /dev/null; one run each.
echo "dump (all arrays as JSON text, to /dev/null)"
reps=1
export RUN_STDOUT=/dev/null
run "dump, before: one thread, zlib (baseline)" /dev/null -- "$old" dump "$analysis" --threads 1
run "dump, libdeflate, --threads 1" /dev/null -- "$pelidor" dump "$analysis" --threads 1
run "dump, libdeflate, --threads 2" /dev/null -- "$pelidor" dump "$analysis" --threads 2
