"""matplotlib drawings of spectra and chromatograms (the optional ``plot`` extra).

The functions draw arrays and texts handed to them; they know nothing of the package's own
classes, which call them."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any

import numpy as np
import numpy.typing as npt

if TYPE_CHECKING:
    from matplotlib.axes import Axes

# An m/z array and its intensities.
Trace = tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]


def _axes(ax: Axes | None) -> Axes:
    try:
        import matplotlib.pyplot as plt
    except ImportError as error:  # pragma: no cover - depends on the installation
        raise ImportError("plotting needs matplotlib: pip install 'pelidor[plot]'") from error
    if ax is None:
        _figure, ax = plt.subplots()
    return ax


def plot_spectrum(profile: Trace | None, line: Trace | None, title: str, ax: Axes | None, kind: str) -> Axes:
    """Draws the profile as a curve and the line spectrum as sticks; None where the spectrum
    has no such data."""
    if kind not in ("auto", "line", "profile"):
        raise ValueError(f"kind is 'auto', 'line' or 'profile', not {kind!r}")
    ax = _axes(ax)
    drawn = False
    if kind in ("auto", "profile") and profile is not None:
        ax.plot(profile[0], profile[1], linewidth=0.8, color="tab:blue", label="profile")
        drawn = True
    if kind in ("auto", "line") and line is not None:
        ax.vlines(line[0], 0.0, line[1], linewidth=1.0, color="tab:red", label="line")
        drawn = True
    ax.set_title(title)
    ax.set_xlabel("m/z")
    ax.set_ylabel("intensity")
    ax.set_ylim(bottom=0.0)
    if drawn:
        ax.legend(loc="upper right")
    else:
        ax.text(0.5, 0.5, "no data", transform=ax.transAxes, ha="center", va="center")
    return ax


def plot_chromatogram(retention_time: Any, values: Any, title: str, ylabel: str, ax: Axes | None) -> Axes:
    """Draws intensities over retention times given in seconds, on a minutes axis."""
    ax = _axes(ax)
    ax.plot(np.asarray(retention_time) / 60.0, np.asarray(values), linewidth=1.0)
    ax.set_title(title)
    ax.set_xlabel("retention time (min)")
    ax.set_ylabel(ylabel)
    ax.set_ylim(bottom=0.0)
    return ax


def plot_traces(
    traces: list[tuple[str, Any, Any]], title: str, ylabel: str, ax: Axes | None
) -> Axes:
    """Draws named traces (name, retention times in seconds, intensities) on a minutes axis,
    with a legend of their names."""
    ax = _axes(ax)
    for name, retention_time, values in traces:
        ax.plot(np.asarray(retention_time) / 60.0, np.asarray(values), linewidth=1.0, label=name)
    ax.set_title(title)
    ax.set_xlabel("retention time (min)")
    ax.set_ylabel(ylabel)
    ax.set_ylim(bottom=0.0)
    if traces:
        ax.legend(loc="upper right")
    else:
        ax.text(0.5, 0.5, "no target", transform=ax.transAxes, ha="center", va="center")
    return ax
