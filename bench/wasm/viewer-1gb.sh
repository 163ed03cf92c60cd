#!/usr/bin/env bash
# The viewer page on a 1 GB zelgen analysis (5,000 spectra of 200,000 profile points): time to
# the first chromatogram against native `pelidor report` in the same run, and the tab's peak
# memory. Manual: writing the analysis takes minutes.
# Usage: bench/wasm/viewer-1gb.sh (after scripts/build release, scripts/wasm and scripts/wasm-test)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work="$root/build/wasm/bench"
mkdir -p "$work"
analysis="$work/1gb.d"
[ -f "$analysis/analysis.zel" ] ||
  "$root/build/release/tools/zelgen/zelgen" --force -q -n 5000 --points 200000 "$analysis"
node "$root/bench/wasm/viewer-1gb.mjs" "$root/build/wasm/pelidor-viewer.html" "$root/build/release/tools/pelidor/pelidor" \
  "$analysis" "$work"
