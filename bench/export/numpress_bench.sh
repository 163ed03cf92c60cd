#!/usr/bin/env bash
# Size and speed of numpress in mzML beside plain zlib, measured in the same run.
#
# Usage: bench/export/numpress_bench.sh [BUILD_DIR] [SPECTRA] [POINTS] [REPEATS]
#   BUILD_DIR  an optimised build holding tools/zelgen/zelgen and tools/pelidor-convert/pelidor-convert
#              (default build/release); the analysis and the files are written below it
#   SPECTRA    spectra of the analysis (default 5000), POINTS per profile (default 20000)
#   REPEATS    runs of each case, interleaved, of which the median is reported (default 3)
#
# Every case writes the profiles as indexed mzML (--profile --indexed): zlib alone (the
# baseline), numpress linear (m/z) + slof (intensities) under zlib, linear + pic under zlib,
# and linear + slof alone. The analysis' profiles are thresholded (no negative noise), as
# slof and pic store no negative value; arrays that have one are written as plain floats and
# the conversion counts them on standard error.
set -euo pipefail

build=${1:-build/release}
spectra=${2:-5000}
points=${3:-20000}
repeats=${4:-3}
zelgen=$build/tools/zelgen/zelgen
convert=$build/tools/pelidor-convert/pelidor-convert
for tool in "$zelgen" "$convert"; do
  [ -x "$tool" ] || { echo "missing $tool (build the zelgen and pelidor-convert targets)" >&2; exit 1; }
done

work=$build/numpress-bench
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$zelgen" -q -n "$spectra" --points "$points" --threshold-profiles "$work/run.d"

declare -A options=(
  [zlib]="--zlib"
  [linear+slof+zlib]="--numpress linear,slof --zlib"
  [linear+pic+zlib]="--numpress linear,pic --zlib"
  [linear+slof]="--numpress linear,slof"
)
cases=(zlib linear+slof+zlib linear+pic+zlib linear+slof)
declare -A seconds
for ((r = 0; r < repeats; r++)); do
  for c in "${cases[@]}"; do
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    "$convert" "$work/run.d" -o "$work/$c.mzML" --profile --indexed ${options[$c]} > /dev/null
    seconds[$c]+="$(echo "$(date +%s.%N) - $start" | bc) "
  done
done

echo "pelidor convert --profile --indexed, $spectra spectra x $points points, median of $repeats runs"
base_bytes=$(stat -c %s "$work/zlib.mzML")
for c in "${cases[@]}"; do
  median=$(printf '%s\n' ${seconds[$c]} | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  bytes=$(stat -c %s "$work/$c.mzML")
  awk -v l="$c" -v s="$median" -v n="$spectra" -v b="$bytes" -v z="$base_bytes" 'BEGIN {
    printf "%-18s %8.1f MB (%5.1f %% of zlib) %7.2f s %8.0f spectra/s\n", l, b / 1e6, 100 * b / z, s, n / s }'
done
