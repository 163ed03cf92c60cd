"""Throughput of ``pelidor.batch convert`` on a LocalCluster of 1 and 2 workers beside
``pelidor convert --jobs 2`` on the same analyses, measured in the same run.

    python python/bench/batch_throughput.py --zelgen build/release/tools/zelgen/zelgen \
        --pelidor build/release/tools/pelidor/pelidor [--analyses 20] [--spectra 200] [--points 2000]

Prints seconds per run, analyses per second, the engine's overhead per analysis against the
command line with as many jobs as workers ((batch seconds - CLI seconds) / analyses) and the peak
resident memory of each worker process.
"""

from __future__ import annotations

import argparse
import os
import resource
import shutil
import subprocess
import tempfile
import time
from pathlib import Path


def _peak_rss_mb() -> float:
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--zelgen", required=True)
    parser.add_argument("--pelidor", required=True, help="the pelidor command line")
    parser.add_argument("--analyses", type=int, default=20)
    parser.add_argument("--spectra", type=int, default=200)
    parser.add_argument("--points", type=int, default=2000)
    parser.add_argument("--format", default="mzml", choices=["mzml", "mgf", "parquet"])
    args = parser.parse_args()

    from distributed import Client, LocalCluster

    from pelidor import batch

    work = Path(tempfile.mkdtemp(prefix="pelidor-batch-bench-"))
    try:
        root = work / "archive"
        for n in range(args.analyses):
            subprocess.run([args.zelgen, "--quiet", "-n", str(args.spectra), "--points", str(args.points),
                            "--seed", str(n + 1), str(root / f"run{n:03d}.d")], check=True)
        inputs = sorted(str(p) for p in root.iterdir())
        size = sum(os.path.getsize(os.path.join(p, "analysis.zel")) for p in inputs) / 1e6
        print(f"{args.analyses} analyses, {args.spectra} spectra of {args.points} points each, {size:.1f} MB")

        cli: dict[int, float] = {}
        if args.format != "parquet":
            for jobs in (1, 2):
                started = time.perf_counter()
                subprocess.run([args.pelidor, "convert", f"--jobs={jobs}", f"--format={args.format}",
                                f"--output={work / f'cli{jobs}'}/", "--", *inputs], check=True,
                               stdout=subprocess.DEVNULL)
                cli[jobs] = time.perf_counter() - started
                print(f"pelidor convert --jobs {jobs}:      {cli[jobs]:7.2f} s  {args.analyses / cli[jobs]:6.2f} analyses/s")

        for workers in (1, 2):
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                              dashboard_address=None) as cluster, Client(cluster) as client:
                client.run(lambda: __import__("pelidor.batch._tasks"))  # imports are not the work
                started = time.perf_counter()
                result = batch.convert([root], work / f"batch{workers}", format=args.format,
                                       scheduler=client, progress=False)
                seconds = time.perf_counter() - started
                assert result.exit_status == 0, result.failed
                peaks = sorted(client.run(_peak_rss_mb).values())
            line = f"batch convert, {workers} worker(s):  {seconds:7.2f} s  {args.analyses / seconds:6.2f} analyses/s"
            line += "  peak RSS per worker: " + ", ".join(f"{mb:.0f} MB" for mb in peaks)
            if workers in cli:
                line += f"  overhead vs CLI --jobs {workers}: {(seconds - cli[workers]) / args.analyses:+.3f} s/analysis"
            print(line)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
