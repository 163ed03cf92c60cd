"""An analysis growing under a running acquisition: refresh() takes in the new spectra."""

from __future__ import annotations

import subprocess
from collections.abc import Callable
from pathlib import Path

import pytest

import pelidor


def test_refresh_sees_spectra_appended_by_a_running_acquisition(zelgen: str, tmp_path: Path) -> None:
    path = tmp_path / "live.d"
    writer = subprocess.Popen(
        [zelgen, "--live", "-n", "15", "--per-session", "5", "--interval", "200", "--points", "100", str(path)],
        stdout=subprocess.PIPE,
        text=True,
    )
    assert writer.stdout is not None
    try:
        seen: list[int] = []
        analysis = None
        for line in writer.stdout:
            if line.startswith("running: ") and line.rstrip().endswith(" spectra"):
                written = int(line.split()[-2])
                if analysis is None:  # opened while it holds no spectrum yet
                    analysis = pelidor.open(path)
                    count = len(analysis)
                else:
                    count = analysis.refresh()
                assert count >= written  # it may already see the next session
                seen.append(count)
                if count:
                    assert analysis[count - 1].profile_mz.size == 100
        assert writer.wait(timeout=60) == 0
        assert analysis is not None
        assert analysis.refresh() == 15 == len(analysis)
        assert [s.index for s in analysis] == list(range(15))
        assert seen[0] < 15 and seen == sorted(seen)  # it was read while still growing
        analysis.close()
    finally:
        writer.kill()
        writer.wait()


@pytest.mark.parametrize(
    ("profile", "crash_after", "count"),
    [
        ("plain", "none", 4),  # between two spectra
        ("plain", "summary", 4),
        ("plain", "line", 4),  # its profile may still come
        ("plain", "profile", 5),  # every block of the fifth spectrum is on disk
        ("none", "line", 5),  # a line-only acquisition: the line is its last block
    ],
)
def test_a_crashed_acquisition_shows_every_whole_spectrum(
    make_analysis: Callable[..., Path], profile: str, crash_after: str, count: int
) -> None:
    path = make_analysis("-n", "4", "--points", "100", "--profile", profile, "--crash-after", crash_after)
    with pelidor.open(path) as analysis:
        assert len(analysis) == count
        for spectrum in analysis:
            assert spectrum.mz.size > 0
            assert spectrum.profile_mz.size == (100 if profile == "plain" else 0)
