#!/usr/bin/env bash
# Time and peak resident memory of what users do with a large analysis, at 100,000 and 1,000,000
# spectra (50 points, MS1 + MS2, written here by zelgen): `pelidor info`, `pelidor spectrum` of
# the last spectrum, `pelidor dump --no-arrays`, `pelidor verify` beside its floor (every block
# read, MD5-checked and inflated by bench/pelidor/verify_floor), the Python package's open and
# spectra_table() when a Python with it is named, and `pelidor watch --lines` following a live
# acquisition to its end. A second build given as the baseline is measured in the same run, each
# command of both builds in turn, so that both see the same load; medians of the repeats.
#
# Usage: bench/pelidor/scale.sh [build [baseline build]]   (default: build/release, no baseline)
#   SCALE_WORK=DIR        keep the analyses in DIR between runs (default: a temporary folder)
#   SCALE_SIZES="..."     spectra counts (default "100000 1000000")
#   SCALE_REPEAT=N        runs per figure (default 3)
#   SCALE_LIVE=N          spectra of the live acquisition (default 200000; 0 skips it). Long:
#                         following re-reads every session at each poll, and at 200,000 both
#                         the writer and the follower take tens of minutes
#   SCALE_PYTHON=PY       a python whose pelidor package comes from the build (and
#   SCALE_BASE_PYTHON=PY  the baseline's); without them the Python figures are left out
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build/release"}
base=${2:-}
sizes=${SCALE_SIZES:-"100000 1000000"}
repeat=${SCALE_REPEAT:-3}
live=${SCALE_LIVE:-200000}
[ -x /usr/bin/time ] || "$root/scripts/deps" time
for tool in "$build/tools/zelgen/zelgen" "$build/tools/pelidor/pelidor" "$build/bench/pelidor/verify_floor"; do
  [ -x "$tool" ] || { echo "scale: $tool is not built (scripts/build release)" >&2; exit 2; }
done
if [ -n "${SCALE_WORK:-}" ]; then
  work=$SCALE_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

builds=(new)
declare -A bin=([new]="$build/tools/pelidor/pelidor")
declare -A py=([new]="${SCALE_PYTHON:-}")
if [ -n "$base" ]; then
  builds=(base new)
  bin[base]="$base/tools/pelidor/pelidor"
  py[base]="${SCALE_BASE_PYTHON:-}"
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Seconds and peak resident MB of one command, its output discarded, as "seconds mb".
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" ||
    { echo "scale: failed: $*" >&2; cat "$work/err.txt" >&2; exit 1; }
  awk '{ printf "%s %.0f\n", $1, $2 / 1024 }' "$work/time.txt"
}

declare -A secs mb
# Runs the named figure of every build REPEAT times, interleaved; keeps the medians.
figure() {
  local name=$1 size=$2 b r
  shift 2
  for b in "${builds[@]}"; do : >"$work/$b.runs"; done
  for ((r = 0; r < repeat; ++r)); do
    for b in "${builds[@]}"; do measure $(tool "$1" "$b") "${@:2}" >>"$work/$b.runs"; done
  done
  for b in "${builds[@]}"; do
    secs[$name,$size,$b]=$(cut -d' ' -f1 "$work/$b.runs" | median)
    mb[$name,$size,$b]=$(cut -d' ' -f2 "$work/$b.runs" | median)
  done
}
# The program of a build that a figure runs: pelidor, or the build's python.
tool() { if [ "$1" = pelidor ]; then echo "${bin[$2]}"; else echo "${py[$2]}"; fi; }
# Opens the analysis and makes its table; the seconds of each and the table's own MB go to
# standard error, which the bench shows for the last run.
PY_OPEN='import sys, time, pelidor
t = time.perf_counter(); a = pelidor.open(sys.argv[1]); o = time.perf_counter() - t
t = time.perf_counter(); table = a.spectra_table(); s = time.perf_counter() - t
print(f"open {o:.3f} s, spectra_table {s:.3f} s, table {table.memory_usage(deep=True).sum() / 1e6:.0f} MB", file=sys.stderr)'

rows=()
for n in $sizes; do
  d="$work/run$n.d"
  [ -f "$d/analysis.zel" ] || "$build/tools/zelgen/zelgen" -q -n "$n" --points 50 --ms-levels 2 --force "$d"
  sz=$(( $(stat -c %s "$d/analysis.zel") / 1000000 ))
  figure info "$n" pelidor info "$d"
  figure spectrum "$n" pelidor spectrum "$d" "$n"
  figure dump "$n" pelidor dump "$d" --no-arrays
  figure verify "$n" pelidor verify "$d"
  floors=()
  for ((r = 0; r < repeat; ++r)); do floors+=("$("$build/bench/pelidor/verify_floor" "$d" | cut -d' ' -f1)"); done
  secs[floor,$n]=$(printf '%s\n' "${floors[@]}" | median)
  # Python figures only when every build measured has its Python.
  with_python=1
  for b in "${builds[@]}"; do [ -n "${py[$b]}" ] || with_python=0; done
  if [ "$with_python" -eq 1 ]; then
    figure python "$n" python -c "$PY_OPEN" "$d"
    cat "$work/err.txt"
  fi
  rows+=("$n:$sz")
done

# Following a live acquisition to its end: each build watches one of its own, written while it
# follows (sessions of 5 spectra, no pause), and its peak resident memory is taken at the end.
if [ "$live" -gt 0 ]; then
  for b in "${builds[@]}"; do
    d="$work/live-$b.d"
    rm -rf "$d"
    "$build/tools/zelgen/zelgen" -q -n "$live" --points 50 --ms-levels 2 --live --interval 0 "$d" &
    writer=$!
    while [ ! -s "$d/analysis.zel" ]; do sleep 0.1; done
    /usr/bin/time -f '%e %M' -o "$work/watch.txt" "${bin[$b]}" watch "$d" --lines >"$work/watch-$b.lines"
    wait "$writer"
    secs[watch,$live,$b]=$(cut -d' ' -f1 "$work/watch.txt")
    mb[watch,$live,$b]=$(awk '{ printf "%.0f", $2 / 1024 }' "$work/watch.txt")
    lines=$(wc -l <"$work/watch-$b.lines")
    [ "$lines" -eq "$live" ] || echo "scale: watch --lines printed $lines lines for $live spectra" >&2
    rm -rf "$d"
  done
  rows+=("$live:live")
fi

printf '\n%-34s %10s %22s %22s\n' "figure" "spectra" "baseline s / MB" "this build s / MB"
for row in "${rows[@]}"; do
  n=${row%%:*}
  for f in info spectrum dump verify python watch; do
    [ -n "${secs[$f,$n,new]:-}" ] || continue
    if [ -n "$base" ]; then b="${secs[$f,$n,base]} / ${mb[$f,$n,base]}"; else b="-"; fi
    printf '%-34s %10s %22s %22s\n' "$f" "$n" "$b" "${secs[$f,$n,new]} / ${mb[$f,$n,new]}"
  done
  [ -n "${secs[floor,$n]:-}" ] || continue
  printf '%-34s %10s %22s %22s\n' "verify floor (MD5 + inflate)" "$n" "" "${secs[floor,$n]}"
  printf '  (analysis of %s spectra: %s MB)\n' "$n" "${row#*:}"
done
