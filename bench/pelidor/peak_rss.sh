#!/usr/bin/env bash
# Peak memory of `pelidor dump` against the number of spectra: the dump is written spectrum by
# spectrum, so its peak resident set must not grow with the analysis. Writes analyses of 500 and
# 5,000 spectra with zelgen, dumps each (with variables, to /dev/null) under GNU time, and reports
# the peak RSS of each, the growth per 1,000 spectra, and whether the growth stays within the
# bound (the spectrum index and the container's directories, a few hundred bytes per spectrum).
# Usage: bench/pelidor/peak_rss.sh [build directory]   (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build/release"}
zelgen="$build/tools/zelgen/zelgen"
pelidor="$build/tools/pelidor/pelidor"
for tool in "$zelgen" "$pelidor"; do
  [ -x "$tool" ] || { echo "peak_rss: $tool is not built (scripts/build release)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || "$root/scripts/deps" time

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Peak resident set in KiB of one command, its output discarded.
peak_kib() {
  /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt" || { cat "$work/time.txt" >&2; exit 1; }
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt"
}

declare -A rss
for n in 500 5000; do
  "$zelgen" -q -n "$n" "$work/run$n.d"
  rss[$n]=$(peak_kib "$pelidor" dump "$work/run$n.d" --variables)
  size=$(stat -c %s "$work/run$n.d/analysis.zel")
  printf 'pelidor dump --variables, %5d spectra (%4d MB file): peak RSS %6d KiB\n' \
    "$n" $((size / 1000000)) "${rss[$n]}"
done

growth=$(( (rss[5000] - rss[500]) * 1000 / 4500 ))
# Bound: 1 KiB of lasting memory per spectrum at most; streaming whole spectra would cost far more
# (each holds its profile, tens of KiB).
bound=1024
printf 'growth: %d KiB per 1,000 spectra (bound %d KiB)\n' "$growth" "$bound"
if [ "$growth" -le "$bound" ]; then
  echo "result: memory does not grow with the spectra"
else
  echo "result: memory GROWS with the number of spectra" >&2
  exit 1
fi
