"""Reading speed of the Python package beside the C++ access layer, on the same files, in the
same run.

Reads every spectrum's profile and line arrays of an analysis written by zelgen (by default
5,000 spectra of 20,000 profile points, about 160 MB under build/bench/):
  C++           the access layer alone, as a C++ client reads (the floor, measured in this run)
  per-spectrum  spectrum by spectrum through the package (goal: at least 85% of C++)
  peaks()       the flat arrays of peaks("profile") and peaks("line") (goal: at least 95% of C++)
The same per-spectrum and peaks() reads then run cold, each in a fresh process as a user's
script calls them once (goal: peaks() cold at least as fast as per-spectrum cold): a fresh process
takes the kernel's clearing of every page of the flat arrays, which a best-of-N in one process
hides.
Then four threads each read an analysis of their own, spectrum by spectrum, against one thread
reading one (goal: at least 0.8 x the number of cores times the throughput of one). The reads
are spectrum by spectrum because peaks() already decodes on every core by itself.

Each figure is the best of --repeat runs, the forms taking turns so that a loaded machine slows
them alike. Usage: python bench_read.py [--spectra N] [--points N] [--repeat N] [--zelgen PATH]
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import threading
import time
from pathlib import Path
from typing import Callable

import pelidor
from pelidor import _core

REPOSITORY = Path(__file__).resolve().parents[2]


def write_analysis(zelgen: str, directory: Path, spectra: int, points: int, seed: int) -> Path:
    if not (directory / "analysis.zel").is_file():
        print(f"writing {directory} ({spectra} x {points} points) ...", flush=True)
        subprocess.run(
            [zelgen, "--quiet", "-n", str(spectra), "--points", str(points), "--seed", str(seed), str(directory)],
            check=True,
        )
    return directory


def read_through_access(path: Path) -> int:
    return _core.read_all_through_access(str(path))


def read_per_spectrum(path: Path) -> int:
    points = 0
    with pelidor.open(path) as analysis:
        for spectrum in analysis:
            points += spectrum.profile_mz.size
            points += spectrum.mz.size
    return points


def read_peaks(path: Path) -> int:
    with pelidor.open(path) as analysis:
        return analysis.peaks("profile").mz.size + analysis.peaks("line").mz.size


def best_times(forms: dict[str, Callable[[Path], int]], path: Path, repeat: int) -> tuple[dict[str, float], int]:
    best = {name: float("inf") for name in forms}
    counts: set[int] = set()
    for _ in range(repeat):
        for name, read in forms.items():
            start = time.perf_counter()
            counts.add(read(path))
            best[name] = min(best[name], time.perf_counter() - start)
    if len(counts) != 1:
        raise AssertionError(f"the forms read different numbers of points: {counts}")
    return best, counts.pop()


def cold_times(path: Path, repeat: int) -> dict[str, float]:
    """The best time of each form in a process of its own, the forms taking turns; the import
    is not timed, the form's open is."""
    best: dict[str, float] = {}
    for _ in range(repeat):
        for name in COLD_FORMS:
            out = subprocess.run([sys.executable, __file__, "--cold-run", name, str(path)], check=True,
                                 capture_output=True, text=True).stdout
            best[name] = min(best.get(name, float("inf")), float(out))
    return best


def cold_run(name: str, path: Path) -> None:
    read = COLD_FORMS[name]
    start = time.perf_counter()
    read(path)
    print(time.perf_counter() - start)


COLD_FORMS: dict[str, Callable[[Path], int]] = {"per-spectrum": read_per_spectrum, "peaks()": read_peaks}


def threaded(paths: list[Path]) -> float:
    start_line = threading.Barrier(len(paths) + 1)

    def job(path: Path) -> None:
        start_line.wait()
        read_per_spectrum(path)

    threads = [threading.Thread(target=job, args=(p,)) for p in paths]
    for thread in threads:
        thread.start()
    start_line.wait()
    start = time.perf_counter()
    for thread in threads:
        thread.join()
    return time.perf_counter() - start


def main() -> None:
    if len(sys.argv) == 4 and sys.argv[1] == "--cold-run":
        cold_run(sys.argv[2], Path(sys.argv[3]))
        return
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--spectra", type=int, default=5000)
    parser.add_argument("--points", type=int, default=20000)
    parser.add_argument("--thread-spectra", type=int, default=1000, help="spectra of each of the four analyses")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--zelgen", default=os.environ.get("PELIDOR_ZELGEN", str(REPOSITORY / "build/release/tools/zelgen/zelgen")))
    parser.add_argument("--data", type=Path, default=REPOSITORY / "build" / "bench")
    options = parser.parse_args()

    big = write_analysis(options.zelgen, options.data / f"read-{options.spectra}x{options.points}.d", options.spectra, options.points, 1)
    size = (big / "analysis.zel").stat().st_size
    forms = {"C++": read_through_access, "per-spectrum": read_per_spectrum, "peaks()": read_peaks}
    best, points = best_times(forms, big, options.repeat)
    print(f"\n{big.name}: {size / 1e6:.0f} MB, {points:,} points read per pass, best of {options.repeat}")
    floor = best["C++"]
    for name, seconds in best.items():
        print(f"  {name:9s} {seconds:7.2f} s  {points / seconds / 1e6:7.1f} M points/s  {floor / seconds:6.1%} of C++")
    cold = cold_times(big, options.repeat)
    print(f"cold, each in a fresh process, best of {options.repeat}:")
    for name, seconds in cold.items():
        print(f"  {name:12s} {seconds:7.2f} s  {points / seconds / 1e6:7.1f} M points/s")

    paths = [
        write_analysis(options.zelgen, options.data / f"thread{k}-{options.thread_spectra}x{options.points}.d", options.thread_spectra, options.points, k + 2)
        for k in range(4)
    ]
    one = min(threaded(paths[:1]) for _ in range(options.repeat))
    four = min(threaded(paths) for _ in range(options.repeat))
    cores = os.cpu_count() or 1
    print(
        f"\nthreads, spectrum by spectrum, {options.thread_spectra} x {options.points} points each: one analysis {one:.2f} s, "
        f"four on four threads {four:.2f} s: {4 * one / four:.2f} x the throughput of one "
        f"(goal {0.8 * cores:.1f} on {cores} cores)"
    )


if __name__ == "__main__":
    main()
