"""Extracted-ion chromatograms from Python beside reading the same spectra's arrays, in one run.

    python python/bench/bench_query.py --zelgen build/release/tools/zelgen/zelgen \
        [--spectra 5000] [--points 20000] [--targets 1000] [--repeats 5]

Writes an analysis of --spectra spectra (MS1 only) of --points profile points, then times, for
line and profile data: ``Analysis.xic`` of --targets targets at 10 ppm on 1 and 2 threads, and
as baselines the same spectra's arrays read once (the selection's ``peaks()`` on every core, and
spectrum by spectrum through the access layer on the calling thread). Prints medians and the
ratios of the XIC to the baselines, and the process's peak resident memory after each step.
"""

from __future__ import annotations

import argparse
import resource
import statistics
import subprocess
import tempfile
import time
from pathlib import Path
from typing import Callable

import numpy as np


def peak_rss_mb() -> float:
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0


def median_seconds(fn: Callable[[], object], repeats: int) -> float:
    times = []
    for _ in range(repeats):
        started = time.perf_counter()
        fn()
        times.append(time.perf_counter() - started)
    return statistics.median(times)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--zelgen", required=True)
    parser.add_argument("--spectra", type=int, default=5000)
    parser.add_argument("--points", type=int, default=20000)
    parser.add_argument("--targets", type=int, default=1000)
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()

    import pelidor

    with tempfile.TemporaryDirectory(prefix="pelidor-query-bench-") as work:
        path = Path(work) / "run.d"
        subprocess.run([args.zelgen, "--quiet", "-n", str(args.spectra), "--points", str(args.points),
                        "--ms-levels", "1", str(path)], check=True)
        with pelidor.open(path) as analysis:
            selection = analysis.select(ms_level=1)
            first = analysis[0]
            low, high = float(first.profile_mz[0]), float(first.profile_mz[-1])
            targets = np.linspace(low, high, args.targets)
            print(f"{len(selection)} MS1 spectra of {args.points} profile points, {args.targets} targets at 10 ppm")
            for kind in ("line", "profile"):
                mode_arrays = (lambda s: (s.mz, s.intensity)) if kind == "line" else (lambda s: (s.profile_mz, s.profile_intensity))

                def one_by_one() -> None:
                    for spectrum in selection:
                        mode_arrays(spectrum)

                # The XICs first, so that the peak memory they show is theirs and not the bulk
                # read's (which holds every array at once).
                xic = {}
                for threads in (1, 2):
                    xic[threads] = median_seconds(
                        lambda: analysis.xic(targets, tol="10ppm", kind=kind, threads=threads, as_arrays=True),
                        args.repeats)
                    print(f"{kind}: xic on {threads} thread(s)                {xic[threads]:8.3f} s"
                          f"   (peak RSS so far {peak_rss_mb():.0f} MB)")
                single = median_seconds(one_by_one, max(1, args.repeats // 2))
                bulk = median_seconds(lambda: selection.peaks(kind), args.repeats)
                print(f"{kind}: read arrays spectrum by spectrum (1)  {single:8.3f} s"
                      f"   xic/read on 1 thread  {xic[1] / single:5.2f}x")
                print(f"{kind}: read arrays with peaks() (every core) {bulk:8.3f} s"
                      f"   xic/read on 2 threads {xic[2] / bulk:5.2f}x   (peak RSS {peak_rss_mb():.0f} MB)")

if __name__ == "__main__":
    main()
