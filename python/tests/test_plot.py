"""The plots render (matplotlib's Agg backend) with what they should show."""

from __future__ import annotations

import os
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402

import pelidor  # noqa: E402
from conftest import GOLDEN  # noqa: E402


def save(figure: plt.Figure, tmp_path: Path, name: str) -> Path:
    # PELIDOR_PLOT_DIR keeps the pictures for a person to look at.
    directory = Path(os.environ.get("PELIDOR_PLOT_DIR", tmp_path))
    directory.mkdir(parents=True, exist_ok=True)
    path = directory / name
    figure.savefig(path, dpi=80)
    plt.close(figure)
    assert path.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    return path


def test_spectrum_plot_draws_profile_and_sticks(tmp_path: Path) -> None:
    with pelidor.open(GOLDEN / "modern.d") as analysis:
        spectrum = analysis[0]
        ax = spectrum.plot()
        [curve] = ax.get_lines()
        np.testing.assert_array_equal(curve.get_xdata(), spectrum.profile_mz)
        [sticks] = ax.collections
        assert len(sticks.get_segments()) == len(spectrum.mz)
        assert ax.get_xlabel() == "m/z" and "MS1" in ax.get_title()
        save(ax.figure, tmp_path, "spectrum.png")

        ax = analysis[2].plot(kind="line")  # an MS3 spectrum: sticks only, precursors in the title
        assert not ax.get_lines() and "622.0293 > 400.2500" in ax.get_title()
        save(ax.figure, tmp_path, "spectrum-ms3.png")


@pytest.mark.parametrize("kind, column", [("tic", "tic"), ("bpc", "base_peak_intensity")])
def test_chromatogram_plots_the_table(tmp_path: Path, make_analysis, kind: str, column: str) -> None:  # type: ignore[no-untyped-def]
    with pelidor.open(make_analysis("-n", "60", "--points", "300")) as analysis:
        figure, ax = plt.subplots()
        assert analysis.plot_chromatogram(kind, ms_level=1, ax=ax) is ax
        table = analysis.spectra_table()
        full_scans = table[table["ms_level"] == 1]
        [line] = ax.get_lines()
        np.testing.assert_allclose(line.get_xdata(), full_scans["retention_time"] / 60.0)
        np.testing.assert_array_equal(line.get_ydata(), full_scans[column])
        save(figure, tmp_path, f"chromatogram-{kind}.png")
    with pytest.raises(ValueError):
        pelidor.open(GOLDEN / "modern.d").plot_chromatogram("xic")  # type: ignore[arg-type]


def test_xic_plot_draws_one_named_line_per_target(tmp_path: Path, make_analysis) -> None:  # type: ignore[no-untyped-def]
    with pelidor.open(make_analysis("-n", "60", "--points", "300")) as analysis:
        traces = analysis.xic([338.3421, 445.12], tol="0.5da", as_arrays=True)
        figure, ax = plt.subplots()
        assert analysis.plot_xic([338.3421, 445.12], tol="0.5da", ax=ax) is ax
        lines = ax.get_lines()
        assert [line.get_label() for line in lines] == ["338.3421", "445.12"]
        for line, trace in zip(lines, traces):
            np.testing.assert_allclose(line.get_xdata(), trace.retention_time / 60.0)
            np.testing.assert_array_equal(line.get_ydata(), trace.intensity)
        assert "XIC" in ax.get_title() and ax.get_legend() is not None
        save(figure, tmp_path, "xic.png")
