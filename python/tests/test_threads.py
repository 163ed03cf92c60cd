"""Threads reading at once, each with its own analysis, or sharing one."""

from __future__ import annotations

import threading
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from typing import Callable

import numpy as np

import pelidor
from conftest import GOLDEN, GOLDEN_NAMES


def read_all(path: Path) -> list[tuple[int, float, list[float], list[float], list[float]]]:
    with pelidor.open(path) as analysis:
        return [
            (s.ms_level, s.retention_time, s.precursors.tolist(), s.mz.tolist(), s.profile_intensity.tolist())
            for s in analysis
        ]


def test_threads_with_their_own_analyses_read_what_one_thread_reads(make_analysis: Callable[..., Path]) -> None:
    paths = [GOLDEN / name for name in GOLDEN_NAMES] + [
        make_analysis("-n", "40", "--points", "500", "--seed", str(seed), name=f"run{seed}.d") for seed in (1, 2)
    ]
    alone = {path: read_all(path) for path in paths}
    start = threading.Barrier(8)

    def job(path: Path) -> list[tuple[int, float, list[float], list[float], list[float]]]:
        start.wait()
        return read_all(path)

    work = (paths * 4)[:8]
    with ThreadPoolExecutor(8) as pool:
        results = list(pool.map(job, work))
    for path, result in zip(work, results):
        assert result == alone[path]


def test_one_analysis_shared_by_threads_stays_consistent(make_analysis: Callable[..., Path]) -> None:
    path = make_analysis("-n", "30", "--points", "800")
    with pelidor.open(path) as analysis:
        expected = analysis.peaks("profile")

        def job(_: int) -> pelidor.Peaks:
            return analysis.peaks("profile")

        with ThreadPoolExecutor(4) as pool:
            for peaks in pool.map(job, range(8)):
                np.testing.assert_array_equal(peaks.mz, expected.mz)
                np.testing.assert_array_equal(peaks.offsets, expected.offsets)


def test_closing_while_another_thread_reads_is_safe(make_analysis: Callable[..., Path]) -> None:
    path = make_analysis("-n", "60", "--points", "2000")
    analysis = pelidor.open(path)
    outcome: list[BaseException | None] = []

    def reader() -> None:
        try:
            for spectrum in analysis:
                spectrum.profile_mz
            outcome.append(None)
        except pelidor.ClosedAnalysisError as error:
            outcome.append(error)

    thread = threading.Thread(target=reader)
    thread.start()
    analysis.close()
    thread.join()
    assert len(outcome) == 1  # finished or refused cleanly, never crashed


def test_queries_in_threads_give_what_one_thread_gives(make_analysis: Callable[..., Path]) -> None:
    paths = [make_analysis("-n", "60", "--points", "2000", "--seed", str(seed), name=f"q{seed}.d") for seed in (1, 2)]
    targets = np.linspace(300.0, 500.0, 200)

    def query(path: Path) -> tuple[list[list[float]], list[float], list[int]]:
        with pelidor.open(path) as analysis:
            traces = analysis.xic(targets, tol="0.05da", kind="profile", as_arrays=True)
            return ([t.intensity.tolist() for t in traces], analysis.tic(None, as_arrays=True).intensity.tolist(),
                    analysis.select(ms_level=2).indices.tolist())

    alone = {path: query(path) for path in paths}
    work = paths * 3
    with ThreadPoolExecutor(6) as pool:
        for path, result in zip(work, pool.map(query, work)):
            assert result == alone[path]


def test_a_query_lets_other_python_threads_run(make_analysis: Callable[..., Path]) -> None:
    # With a switch interval far longer than the query, the main thread can only run while the
    # worker is inside the query if the query releases the GIL.
    import sys

    path = make_analysis("-n", "200", "--points", "4000")
    in_query = threading.Event()
    done = threading.Event()
    interval = sys.getswitchinterval()

    def worker() -> None:
        with pelidor.open(path) as analysis:
            in_query.set()
            analysis.xic(np.linspace(300.0, 600.0, 300), tol="10ppm", kind="profile", threads=1)
            in_query.clear()
        done.set()

    sys.setswitchinterval(30.0)
    try:
        thread = threading.Thread(target=worker)
        thread.start()
        # Woken by the worker's set(), the main thread still needs the GIL to go on.
        in_query.wait()
        seen_during_query = in_query.is_set() and not done.is_set()
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert seen_during_query
