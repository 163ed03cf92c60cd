#!/usr/bin/env bash
# Throughput and peak memory of `pelidor convert` on a generated analysis.
#
# Usage: bench/export/convert_bench.sh [BUILD_DIR] [SPECTRA]
#   BUILD_DIR  a build holding tools/zelgen/zelgen and tools/pelidor-convert/pelidor-convert, preferably
#              optimised (default: build-export)
#   SPECTRA    spectra of the analysis (default 5000; MS1, MS2, MS3 in turn, 1000-point profiles)
#
# Each case runs under /usr/bin/time -v and reports wall and CPU time, spectra/s, MB/s of the
# file written and of the analysis read, and the peak resident memory. On a shared machine the
# CPU time is the steadier figure; bench/export/convert_compare.sh sets two builds side by side.
# With --jobs 2 on two idle cores the wall time of two files
# approaches that of one. Two reference lines put the
# figures in proportion: the same output size deflated by `gzip -1` alone (the compression that
# dominates mzML writing), and runs over four times the spectra: the conversion keeps no
# spectrum once written (only the 16-byte index entry of the index), so its peak memory grows
# only by what opening the larger analysis takes, which the "survey only" lines measure.
set -euo pipefail

build=${1:-build-export}
spectra=${2:-5000}
zelgen=$build/tools/zelgen/zelgen
convert=$build/tools/pelidor-convert/pelidor-convert
for tool in "$zelgen" "$convert" /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing $tool (build the zelgen and pelidor-convert targets)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$zelgen" -q -n "$spectra" "$work/run.d"
"$zelgen" -q -n $((spectra * 4)) "$work/big.d"
"$zelgen" -q -n "$spectra" --seed 2 "$work/second.d"
input_bytes=$(stat -c %s "$work/run.d/analysis.zel")

# run LABEL SPECTRA INPUT_BYTES OUTPUT -- command...
run() {
  local label=$1 count=$2 in_bytes=$3 output=$4
  shift 5
  /usr/bin/time -v "$@" > /dev/null 2> "$work/time.txt" || { cat "$work/time.txt" >&2; exit 1; }
  local wall cpu rss out_bytes
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$work/time.txt")
  cpu=$(awk -F': ' '/(User|System) time \(seconds\)/ {s += $2} END {print s}' "$work/time.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  out_bytes=$(stat -c %s "$output")
  awk -v l="$label" -v w="$wall" -v c="$cpu" -v n="$count" -v o="$out_bytes" -v i="$in_bytes" -v r="$rss" 'BEGIN {
    if (w < 0.01) w = 0.01
    printf "%-40s %6.2f s (cpu %6.2f s) %7.0f spectra/s %6.1f MB/s out (%6.1f MB) %6.1f MB/s in %6.1f MB peak\n",
           l, w, c, n / w, o / w / 1e6, o / 1e6, i / w / 1e6, r / 1024 }'
}

echo "pelidor convert, $spectra spectra, analysis $(awk -v b="$input_bytes" 'BEGIN {printf "%.1f MB", b / 1e6}')"
run "mzML defaults (indexed, not compressed)" "$spectra" "$input_bytes" "$work/a.mzML" -- "$convert" "$work/run.d" -o "$work/a.mzML"
run "mzML, zlib, no index" "$spectra" "$input_bytes" "$work/a2.mzML" -- "$convert" "$work/run.d" -o "$work/a2.mzML" --zlib --no-index
run "indexed mzML, zlib" "$spectra" "$input_bytes" "$work/b.mzML" -- "$convert" "$work/run.d" -o "$work/b.mzML" --zlib
run "mzML profile, zlib" "$spectra" "$input_bytes" "$work/c.mzML" -- "$convert" "$work/run.d" -o "$work/c.mzML" --profile --zlib
run "mzML profile, no zlib" "$spectra" "$input_bytes" "$work/d.mzML" -- "$convert" "$work/run.d" -o "$work/d.mzML" --profile
run "mzML profile, zlib, gzip file" "$spectra" "$input_bytes" "$work/e.mzML.gz" -- "$convert" "$work/run.d" -o "$work/e.mzML.gz" --profile --zlib
run "MGF (MS/MS line data)" "$spectra" "$input_bytes" "$work/f.mgf" -- "$convert" "$work/run.d" -o "$work/f.mgf"
echo "reference:"
run "gzip -1 of the uncompressed profile mzML" "$spectra" "$(stat -c %s "$work/d.mzML")" "$work/d.mzML" -- sh -c "gzip -1 < '$work/d.mzML' > /dev/null"
run "indexed mzML, 4x the spectra" $((spectra * 4)) "$(stat -c %s "$work/big.d/analysis.zel")" "$work/g.mzML" -- "$convert" "$work/big.d" -o "$work/g.mzML" --indexed --profile --zlib
# No spectrum is of MS level 9: these open the analysis and read every spectrum's level, and
# write none, so their peak memory is what reading the analysis itself takes.
run "open and survey only" "$spectra" "$input_bytes" "$work/h.mzML" -- "$convert" "$work/run.d" -o "$work/h.mzML" --ms-level 9
run "open and survey only, 4x the spectra" $((spectra * 4)) "$(stat -c %s "$work/big.d/analysis.zel")" "$work/i.mzML" -- "$convert" "$work/big.d" -o "$work/i.mzML" --ms-level 9
echo "two analyses:"
run "profile mzML, --jobs 1" $((spectra * 2)) $((input_bytes * 2)) "$work/j1/run.mzML" -- "$convert" "$work/run.d" "$work/second.d" -o "$work/j1/" --profile --zlib --jobs 1
run "profile mzML, --jobs 2" $((spectra * 2)) $((input_bytes * 2)) "$work/j2/run.mzML" -- "$convert" "$work/run.d" "$work/second.d" -o "$work/j2/" --profile --zlib --jobs 2
echo "(two-analysis lines: MB/s out counts the first file only; $(nproc) cores here, shared)"
