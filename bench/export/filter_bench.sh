#!/usr/bin/env bash
# What the intensity filters and the selections cost a conversion, beside the plain conversion
# measured in the same run.
#
# Usage: bench/export/filter_bench.sh [BUILD_DIR] [SPECTRA] [POINTS] [REPEATS]
#   BUILD_DIR  an optimised build holding tools/zelgen/zelgen and tools/pelidor-convert/pelidor-convert
#              (default build/release); the analysis and the files are written below it
#   SPECTRA    spectra of the analysis (default 2000), POINTS per profile (default 20000)
#   REPEATS    runs of each case, interleaved, of which the median is reported (default 3)
#
# Every case writes the profiles as indexed zlib mzML (--profile --indexed --zlib) on one thread: no filter
# (the baseline), each filter alone, all of them, and a selection of half the spectra by scan
# number and by retention time (whose survey reads each spectrum's time).
set -euo pipefail

build=${1:-build/release}
spectra=${2:-2000}
points=${3:-20000}
repeats=${4:-3}
zelgen=$build/tools/zelgen/zelgen
convert=$build/tools/pelidor-convert/pelidor-convert
for tool in "$zelgen" "$convert"; do
  [ -x "$tool" ] || { echo "missing $tool (build the zelgen and pelidor-convert targets)" >&2; exit 1; }
done

work=$build/filter-bench
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$zelgen" -q -n "$spectra" --points "$points" --threshold-profiles --profile zerorun "$work/run.d"

declare -A options=(
  [none]=""
  [drop-zeros]="--drop-zeros"
  [min-intensity]="--min-intensity 10"
  [min-fraction]="--min-fraction 0.01"
  [most-intense]="--most-intense 500"
  [all-filters]="--drop-zeros --min-intensity 10 --min-fraction 0.01 --most-intense 500"
  [scans-half]="--scans 1-$((spectra / 2))"
  [rt-all]="--rt 0-"
)
cases=(none drop-zeros min-intensity min-fraction most-intense all-filters scans-half rt-all)
declare -A seconds
for ((r = 0; r < repeats; r++)); do
  for c in "${cases[@]}"; do
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    "$convert" "$work/run.d" -o "$work/$c.mzML" --profile --indexed --zlib --threads 1 ${options[$c]} > /dev/null
    seconds[$c]+="$(echo "$(date +%s.%N) - $start" | bc) "
  done
done

echo "pelidor convert --profile --indexed --threads 1, $spectra spectra x $points points, median of $repeats runs"
base=$(printf '%s\n' ${seconds[none]} | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
for c in "${cases[@]}"; do
  median=$(printf '%s\n' ${seconds[$c]} | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  bytes=$(stat -c %s "$work/$c.mzML")
  awk -v l="$c" -v s="$median" -v b="$base" -v n="$spectra" -v z="$bytes" 'BEGIN {
    printf "%-14s %7.2f s (%5.2fx the unfiltered) %8.0f spectra/s %9.1f MB\n", l, s, s / b, n / s, z / 1e6 }'
done
