#!/usr/bin/env bash
# Peak memory of `pelidor xic` against the number of spectra: XICs are computed in one pass with
# a few spectra per thread in memory, so the peak resident set may grow with the analysis only by
# the traces it returns (per target and spectrum read: a scan, a time and an intensity, 20 bytes).
# Writes analyses of 1,000 and 5,000 spectra of 20,000-point profiles with zelgen, computes the
# XICs of 1,000 targets at 10 ppm over their full scans (profiles, two threads, output to
# /dev/null) under GNU time, and reports the peak RSS of each, the growth, and the growth of the
# output itself beside it.
# Usage: bench/query/xic_peak_rss.sh [build directory]   (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build/release"}
zelgen="$build/tools/zelgen/zelgen"
pelidor="$build/tools/pelidor/pelidor"
for tool in "$zelgen" "$pelidor"; do
  [ -x "$tool" ] || { echo "xic_peak_rss: $tool is not built (scripts/build release)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || "$root/scripts/deps" time

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1,000 targets spread over the profiles' m/z range (100 to 2,100 at 10 points per unit).
{
  echo "mz"
  for i in $(seq 0 999); do echo "$((100 + 2 * i)).05"; done
} >"$work/targets.tsv"

peak_kib() {
  /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt" || { cat "$work/time.txt" >&2; exit 1; }
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt"
}

declare -A rss full
for n in 1000 5000; do
  "$zelgen" -q -n "$n" --points 20000 "$work/run$n.d"
  full[$n]=$("$pelidor" spectra "$work/run$n.d" --ms-level 1 | tail -n +2 | wc -l)
  rss[$n]=$(peak_kib "$pelidor" xic "$work/run$n.d" --targets "$work/targets.tsv" --tol 10ppm --profile --threads 2)
  printf 'pelidor xic, 1,000 targets, %4d spectra (%4d full scans): peak RSS %7d KiB\n' "$n" "${full[$n]}" "${rss[$n]}"
done

growth=$((rss[5000] - rss[1000]))
output=$(( (full[5000] - full[1000]) * 1000 * 20 / 1024 ))
printf 'growth: %d KiB; growth of the traces themselves: %d KiB\n' "$growth" "$output"
# Bound: the traces and a quarter more (allocator rounding, the written text of one trace).
bound=$((output * 5 / 4 + 4096))
if [ "$growth" -le "$bound" ]; then
  echo "result: memory grows with the output only (bound $bound KiB)"
else
  echo "result: memory GROWS beyond the output (bound $bound KiB)" >&2
  exit 1
fi
