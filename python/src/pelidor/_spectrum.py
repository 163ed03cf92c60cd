"""One spectrum: its descriptive values at once, its arrays when first asked for."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Literal

import numpy as np
import numpy.typing as npt

from pelidor import _core

if TYPE_CHECKING:
    from matplotlib.axes import Axes

_MODES = {"line": _core.MODE_LINE, "profile": _core.MODE_PROFILE}
_EMPTY = np.empty(0, dtype=np.float64)
_EMPTY.flags.writeable = False


def mode_of(kind: str) -> int:
    """The reader's mode number of a kind of data."""
    try:
        return _MODES[kind]
    except KeyError:
        raise ValueError(f"kind is 'line' or 'profile', not {kind!r}") from None


class Spectrum:
    """A spectrum of an analysis, made by indexing or iterating an :class:`Analysis`.

    ``mz``/``intensity`` are the line spectrum (the stored peak list), ``profile_mz`` and
    ``profile_intensity`` the profile; each is a float64 array, empty when the spectrum has no
    such data. They are read on first use and kept with the spectrum, so reading them needs the
    analysis to be open.
    """

    __slots__ = ("_analysis", "index", "ms_level", "retention_time", "precursors", "_arrays")

    index: int
    """Position in the analysis, from 0."""
    ms_level: int
    """1 for a full scan, n + 1 for a spectrum after n precursor stages."""
    retention_time: float
    """Seconds."""
    precursors: npt.NDArray[np.float64]
    """The m/z of each precursor stage, in stored order (empty for a full scan)."""

    def __init__(
        self,
        analysis: _core.Analysis,
        index: int,
        ms_level: int,
        retention_time: float,
        precursors: npt.NDArray[np.float64],
    ) -> None:
        self._analysis = analysis
        self.index = index
        self.ms_level = ms_level
        self.retention_time = retention_time
        self.precursors = precursors
        self._arrays: dict[int, tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]] | None] = {}

    def __repr__(self) -> str:
        return (
            f"<pelidor.Spectrum index={self.index} ms_level={self.ms_level} "
            f"retention_time={self.retention_time:g}>"
        )

    def _xy(self, mode: int) -> tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]] | None:
        if mode not in self._arrays:
            self._arrays[mode] = self._analysis.xy(mode, self.index)
        return self._arrays[mode]

    def has(self, kind: Literal["line", "profile"]) -> bool:
        """Whether the spectrum has data of that kind (reads it)."""
        return self._xy(mode_of(kind)) is not None

    @property
    def mz(self) -> npt.NDArray[np.float64]:
        """m/z of the line spectrum."""
        xy = self._xy(_core.MODE_LINE)
        return _EMPTY if xy is None else xy[0]

    @property
    def intensity(self) -> npt.NDArray[np.float64]:
        """Intensities of the line spectrum."""
        xy = self._xy(_core.MODE_LINE)
        return _EMPTY if xy is None else xy[1]

    @property
    def profile_mz(self) -> npt.NDArray[np.float64]:
        """m/z of the profile spectrum."""
        xy = self._xy(_core.MODE_PROFILE)
        return _EMPTY if xy is None else xy[0]

    @property
    def profile_intensity(self) -> npt.NDArray[np.float64]:
        """Intensities of the profile spectrum."""
        xy = self._xy(_core.MODE_PROFILE)
        return _EMPTY if xy is None else xy[1]

    @property
    def parameters(self) -> dict[str, float | str]:
        """The acquisition parameters the reader passes on (instrument type, ion polarity, ion
        source type, mass range mode), by display name: numbers as float, texts as str."""
        return {name: value for _group, name, value in self._analysis.parameters(self.index)}

    def parameter_list(self) -> list[tuple[str, str, float | str]]:
        """The same parameters as ``(group, name, value)`` in stored order, names repeated as
        stored."""
        return list(self._analysis.parameters(self.index))

    def variables(self) -> list[dict[str, Any]]:
        """The spectrum's whole variable table, one dict per entry in table order, with the keys
        ``id``, ``group``, ``displayname``, ``internalname``, ``unit``, ``description``,
        ``value`` (float, int, text or None) and ``text`` (the value as displayed)."""
        return self._analysis.variables(self.index)

    def plot(self, ax: Axes | None = None, kind: Literal["auto", "line", "profile"] = "auto") -> Axes:
        """Plot the spectrum: the profile as a curve, the line spectrum as sticks (``"auto"``
        draws what the spectrum has). Needs matplotlib. Returns the axes drawn on."""
        from pelidor._plot import plot_spectrum

        title = f"Spectrum {self.index + 1}: MS{self.ms_level}, {self.retention_time / 60:.2f} min"
        if len(self.precursors):
            title += ", precursor " + " > ".join(f"{p:.4f}" for p in self.precursors)
        profile = (self.profile_mz, self.profile_intensity) if self.has("profile") else None
        line = (self.mz, self.intensity) if self.has("line") else None
        return plot_spectrum(profile, line, title, ax, kind)
