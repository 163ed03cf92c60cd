"""Analysis.follow(): the spectra of a running acquisition as they land, each once and in order."""

from __future__ import annotations

import subprocess
import time
from pathlib import Path
from typing import Callable

import numpy as np
import pytest

import pelidor


def _start_live(zelgen: str, path: Path, *options: str) -> subprocess.Popen[str]:
    """zelgen --live, returned once it has written the records (the analysis then opens)."""
    writer = subprocess.Popen([zelgen, "--live", "--points", "100", *options, str(path)], stdout=subprocess.PIPE, text=True)
    assert writer.stdout is not None
    assert writer.stdout.readline().startswith("running: records written")
    return writer


def _same_spectrum(followed: pelidor.Spectrum, plain: pelidor.Spectrum) -> None:
    assert (followed.index, followed.ms_level, followed.retention_time) == (plain.index, plain.ms_level, plain.retention_time)
    np.testing.assert_array_equal(followed.precursors, plain.precursors)
    np.testing.assert_array_equal(followed.mz, plain.mz)
    np.testing.assert_array_equal(followed.intensity, plain.intensity)
    np.testing.assert_array_equal(followed.profile_mz, plain.profile_mz)
    np.testing.assert_array_equal(followed.profile_intensity, plain.profile_intensity)


def test_follow_yields_every_spectrum_of_a_live_acquisition_once_in_order(zelgen: str, tmp_path: Path) -> None:
    path = tmp_path / "live.d"
    writer = _start_live(zelgen, path, "-n", "40", "--per-session", "3", "--interval", "60")
    try:
        with pelidor.open(path) as analysis:
            followed = []
            counts_seen = set()
            for spectrum in analysis.follow(poll=0.02, timeout=30):
                # Read while it lands: the arrays as they are now, not after the writer is done.
                followed.append((spectrum, spectrum.mz.copy(), spectrum.profile_intensity.copy()))
                counts_seen.add(len(analysis))
            assert writer.wait(timeout=60) == 0
            assert len(counts_seen) > 3  # it followed the acquisition, not a finished file
        with pelidor.open(path) as plain:
            assert [s.index for s, _, _ in followed] == list(range(40)) == [s.index for s in plain]
            for (spectrum, mz, profile), later in zip(followed, plain):
                _same_spectrum(spectrum, later)
                np.testing.assert_array_equal(mz, later.mz)
                np.testing.assert_array_equal(profile, later.profile_intensity)
    finally:
        writer.kill()
        writer.wait()


def test_follow_ends_at_once_on_a_finished_analysis(make_analysis: Callable[..., Path]) -> None:
    with pelidor.open(make_analysis("--spectra", "12")) as analysis:
        started = time.monotonic()
        assert [s.index for s in analysis.follow(poll=5)] == list(range(12))
        assert time.monotonic() - started < 2


def test_follow_gives_up_after_timeout_without_a_new_spectrum(zelgen: str, tmp_path: Path) -> None:
    path = tmp_path / "stalled.d"
    # The first session comes after a minute: the acquisition runs but writes nothing yet.
    writer = _start_live(zelgen, path, "-n", "5", "--interval", "60000")
    try:
        with pelidor.open(path) as analysis:
            started = time.monotonic()
            assert list(analysis.follow(poll=0.05, timeout=0.4)) == []
            assert 0.4 <= time.monotonic() - started < 3
    finally:
        writer.kill()
        writer.wait()


@pytest.mark.parametrize(("poll", "timeout"), [(0, None), (-1, None), (float("nan"), None), (1, -1), (1, float("nan"))])
def test_follow_refuses_meaningless_waits(make_analysis: Callable[..., Path], poll: float, timeout: float | None) -> None:
    with pelidor.open(make_analysis("--spectra", "2")) as analysis:
        with pytest.raises(ValueError):
            next(analysis.follow(poll=poll, timeout=timeout))
