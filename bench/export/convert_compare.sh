#!/usr/bin/env bash
# `pelidor convert` of two builds side by side on the same generated analysis: the speed of the
# same outputs (options spelt as each build takes them) and the MGF's size. Each case runs the two
# builds alternately, ROUNDS times, and reports the median wall and CPU times; on a shared machine
# the CPU time is the steadier figure.
#
# Usage: bench/export/convert_compare.sh BASE_BUILD NEW_BUILD [SPECTRA] [ROUNDS]
#   BASE_BUILD  a build from before the output's name chose the format and the defaults changed
#               (its tools/zelgen/zelgen writes the analysis)
#   NEW_BUILD   a build of this tree
#   SPECTRA     spectra of the analysis (default 5000, as bench/export/convert_bench.sh)
#   ROUNDS      runs per build and case (default 5)
set -euo pipefail

base=${1:?usage: convert_compare.sh BASE_BUILD NEW_BUILD [SPECTRA] [ROUNDS]}
new=${2:?usage: convert_compare.sh BASE_BUILD NEW_BUILD [SPECTRA] [ROUNDS]}
spectra=${3:-5000}
rounds=${4:-5}
for tool in "$base/tools/zelgen/zelgen" "$base/tools/pelidor-convert/pelidor-convert" \
            "$new/tools/pelidor-convert/pelidor-convert" /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$base/tools/zelgen/zelgen" -q -n "$spectra" "$work/run.d"

# median of the numbers on standard input
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# case LABEL OUTPUT_NAME "BASE OPTIONS" "NEW OPTIONS"
case_() {
  local label=$1 name=$2 base_options=$3 new_options=$4 which build options r
  for which in base new; do : > "$work/$which.wall"; : > "$work/$which.cpu"; done
  for ((r = 0; r < rounds; r++)); do
    for which in base new; do
      if [ "$which" = base ]; then build=$base options=$base_options; else build=$new options=$new_options; fi
      # shellcheck disable=SC2086 # the options are words
      /usr/bin/time -f '%e %U %S' -o "$work/time.txt" \
        "$build/tools/pelidor-convert/pelidor-convert" "$work/run.d" -o "$work/$which-$name" $options > /dev/null
      awk '{print $1}' "$work/time.txt" >> "$work/$which.wall"
      awk '{print $2 + $3}' "$work/time.txt" >> "$work/$which.cpu"
    done
  done
  printf '%-36s base %6.2f s (cpu %6.2f s) %9d bytes   new %6.2f s (cpu %6.2f s) %9d bytes\n' "$label" \
    "$(median < "$work/base.wall")" "$(median < "$work/base.cpu")" "$(stat -c %s "$work/base-$name")" \
    "$(median < "$work/new.wall")" "$(median < "$work/new.cpu")" "$(stat -c %s "$work/new-$name")"
}

echo "pelidor convert, $spectra spectra, medians of $rounds runs each, $(nproc) cores (shared or not)"
case_ "MGF (MS/MS line data)" f.mgf "--format mgf" ""
case_ "mzML line, zlib, no index" a.mzML "" "--zlib --no-index"
case_ "indexed mzML line, zlib" b.mzML "--indexed" "--zlib"
case_ "indexed mzML line, not compressed" c.mzML "--indexed --no-zlib" ""
case_ "indexed mzML profile, not compressed" d.mzML "--indexed --no-zlib --profile" "--profile"
