#!/usr/bin/env bash
# Reading every spectrum of the 5,000 x 20,000-point zelgen analysis: the wasm reader in Node
# against the native one-thread access layer, side by side in the same run, median of the runs.
# The native baseline is the same work the wasm one does: `pelidor chromatogram --profile
# --threads 1` (every profile decoded through the access layer on one thread), and the package's
# spectrum() call for every spectrum's profile and line arrays.
# Usage: bench/wasm/read-all.sh (after scripts/build release and scripts/wasm) [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
work="$root/build/wasm/bench"
pelidor="$root/build/release/tools/pelidor/pelidor"
mkdir -p "$work/package"
tar -xzf "$root"/build/wasm/pelidor-wasm-*.tgz -C "$work/package" --strip-components=1
analysis="$work/5000x20000.d"
[ -f "$analysis/analysis.zel" ] ||
  "$root/build/release/tools/zelgen/zelgen" --force -q -n 5000 --points 20000 "$analysis"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
native=() wasm_command=() wasm_api=()
for ((i = 0; i < runs; ++i)); do
  start=$(date +%s.%N)
  "$pelidor" chromatogram "$analysis" --profile --threads 1 >/dev/null
  native+=("$(awk "BEGIN { print $(date +%s.%N) - $start }")")
  wasm_command+=("$(node "$root/bench/wasm/read-all.mjs" "$work/package" "$analysis" command | cut -d' ' -f1)")
  wasm_api+=("$(node "$root/bench/wasm/read-all.mjs" "$work/package" "$analysis" api | cut -d' ' -f1)")
done
n=$(printf '%s\n' "${native[@]}" | median)
c=$(printf '%s\n' "${wasm_command[@]}" | median)
a=$(printf '%s\n' "${wasm_api[@]}" | median)
echo "native one thread (pelidor chromatogram --profile --threads 1): $n s   runs: ${native[*]}"
echo "wasm, the same command in Node:                               $c s   runs: ${wasm_command[*]}  ($(awk "BEGIN { printf \"%.2f\", $c / $n }")x)"
echo "wasm, package spectrum() for every profile and line array:    $a s   runs: ${wasm_api[*]}  ($(awk "BEGIN { printf \"%.2f\", $a / $n }")x)"
echo "goal: within 2.5x the native one-thread reading"
