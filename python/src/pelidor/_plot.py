"""matplotlib drawings of spectra and chromatograms (the optional ``plot`` extra)."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any

import numpy as np

if TYPE_CHECKING:
    from matplotlib.axes import Axes

    from pelidor._analysis import Analysis
    from pelidor._spectrum import Spectrum


def _axes(ax: Axes | None) -> Axes:
    try:
        import matplotlib.pyplot as plt
    except ImportError as error:  # pragma: no cover - depends on the installation
        raise ImportError("plotting needs matplotlib: pip install 'pelidor[plot]'") from error
    if ax is None:
        _figure, ax = plt.subplots()
    return ax


def plot_spectrum(spectrum: Spectrum, ax: Axes | None, kind: str) -> Axes:
    if kind not in ("auto", "line", "profile"):
        raise ValueError(f"kind is 'auto', 'line' or 'profile', not {kind!r}")
    ax = _axes(ax)
    drawn = False
    if kind in ("auto", "profile") and spectrum.has("profile"):
        ax.plot(spectrum.profile_mz, spectrum.profile_intensity, linewidth=0.8, color="tab:blue", label="profile")
        drawn = True
    if kind in ("auto", "line") and spectrum.has("line"):
        ax.vlines(spectrum.mz, 0.0, spectrum.intensity, linewidth=1.0, color="tab:red", label="line")
        drawn = True
    title = f"Spectrum {spectrum.index + 1}: MS{spectrum.ms_level}, {spectrum.retention_time / 60:.2f} min"
    if len(spectrum.precursors):
        title += ", precursor " + " > ".join(f"{p:.4f}" for p in spectrum.precursors)
    ax.set_title(title)
    ax.set_xlabel("m/z")
    ax.set_ylabel("intensity")
    ax.set_ylim(bottom=0.0)
    if drawn:
        ax.legend(loc="upper right")
    else:
        ax.text(0.5, 0.5, "no data", transform=ax.transAxes, ha="center", va="center")
    return ax


def plot_chromatogram(analysis: Analysis, kind: str, ms_level: int | None, ax: Axes | None, data: Any) -> Axes:
    if kind not in ("tic", "bpc"):
        raise ValueError(f"kind is 'tic' or 'bpc', not {kind!r}")
    table = analysis.spectra_table(data)
    if ms_level is not None:
        table = table[table["ms_level"] == ms_level]
    values = table["tic"] if kind == "tic" else table["base_peak_intensity"].fillna(0.0)
    ax = _axes(ax)
    ax.plot(np.asarray(table["retention_time"]) / 60.0, np.asarray(values), linewidth=1.0)
    label = "total ion current" if kind == "tic" else "base peak intensity"
    level = "all levels" if ms_level is None else f"MS{ms_level}"
    ax.set_title(f"{analysis.name}: {'TIC' if kind == 'tic' else 'BPC'} ({level})")
    ax.set_xlabel("retention time (min)")
    ax.set_ylabel(label)
    ax.set_ylim(bottom=0.0)
    return ax
