#!/usr/bin/env bash
# The viewer page on a 1 GB zelgen analysis (5,000 spectra of 200,000 profile points): time to
# the first chromatogram against native `pelidor report` in the same round, and the tab's peak
# memory; the viewer as first merged (b6576f2, its page text fed to the report's frame whole) is
# the baseline, built from that commit's sources around today's module, and runs in the same rounds.
# BASE=<commit> takes that commit's viewer as the baseline instead (its package, viewer and feed
# scripts around today's module). Manual: writing the analysis takes minutes. ROUNDS (default 2) rounds.
# Usage: bench/wasm/viewer-1gb.sh (after scripts/build release, scripts/wasm and scripts/wasm-test)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work="$root/build/wasm/bench"
mkdir -p "$work"
analysis="$work/1gb.d"
[ -f "$analysis/analysis.zel" ] ||
  "$root/build/release/tools/zelgen/zelgen" --force -q -n 5000 --points 200000 "$analysis"

base=${BASE:-b6576f2}
before="$work/before"
rm -rf "$before"
mkdir -p "$before/package" "$before/viewer"
for f in package/index.js viewer/viewer.html viewer/viewer.js viewer/worker.js viewer/feed.js; do
  git -C "$root" show "$base:wasm/$f" > "$before/$f" 2>/dev/null || rm -f "$before/$f"
done
"$root/scripts/wasm-page" "$before" "$root/build/wasm/pelidor.mjs" "$work/viewer-before.html"

label="viewer of $base"
[ "$base" = b6576f2 ] && label="first viewer"
node "$root/bench/wasm/viewer-1gb.mjs" "$root/build/release/tools/pelidor/pelidor" "$analysis" "$work" \
  "$label=$work/viewer-before.html" "this viewer=$root/build/wasm/pelidor-viewer.html"
