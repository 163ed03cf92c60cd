"""The analysis object: descriptive fields, spectra by index, bulk arrays and tables."""

from __future__ import annotations

import operator
import os
import time
from datetime import datetime, timedelta, timezone
from typing import TYPE_CHECKING, Any, Iterator, Literal, NamedTuple, overload

import numpy as np
import numpy.typing as npt
import pandas as pd

from pelidor import _core
from pelidor._spectrum import Spectrum, mode_of

if TYPE_CHECKING:
    from matplotlib.axes import Axes


# The extension's polarity codes (-1, 0, 1) shifted by one, as the names the tables show.
_POLARITY_NAMES = np.array(["negative", None, "positive"], dtype=object)


class Peaks(NamedTuple):
    """Ragged spectra as flat arrays: spectrum ``k`` is ``mz[offsets[k]:offsets[k+1]]``.

    ``spectrum_index`` holds the position in the analysis of each spectrum selected, so
    ``len(offsets) == len(spectrum_index) + 1``.
    """

    mz: npt.NDArray[np.float64]
    intensity: npt.NDArray[np.float64]
    offsets: npt.NDArray[np.int64]
    spectrum_index: npt.NDArray[np.int64]


class Analysis:
    """An analysis directory opened read-only.

    Use it as a context manager, or call :meth:`close` when done. ``len()`` is the number of
    spectra as counted at opening or at the last :meth:`refresh`; ``a[i]`` (negative indices and
    slices too) and iteration give :class:`Spectrum` objects that read their arrays when first
    asked. One object is meant for one thread; open the analysis once per thread to read in
    parallel.
    """

    def __init__(self, path: str | os.PathLike[str]) -> None:
        """Open the analysis in the directory ``path``.

        Raises :class:`NoAnalysisError` when the directory holds no analysis and
        :class:`AnalysisCorruptError` when its file cannot be read.
        """
        self._path = os.fspath(path)
        self._core = _core.Analysis(self._path)

    # Context manager and lifetime -------------------------------------------------------

    def __enter__(self) -> Analysis:
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def close(self) -> None:
        """Close the analysis. Arrays already read stay valid; later reads raise
        :class:`ClosedAnalysisError`. Closing twice is harmless."""
        self._core.close()

    @property
    def closed(self) -> bool:
        """Whether :meth:`close` has been called."""
        return self._core.closed

    def __repr__(self) -> str:
        state = "closed" if self.closed else f"{len(self)} spectra"
        return f"<pelidor.Analysis {self._path!r} ({state})>"

    # Descriptive fields -------------------------------------------------------------------

    @property
    def path(self) -> str:
        """The path the analysis was opened with."""
        return self._path

    @property
    def name(self) -> str:
        """The name of the analysis directory."""
        return self._core.name()

    @property
    def operator(self) -> str:
        """The operator who acquired the analysis."""
        return self._core.operator_name()

    @property
    def sample(self) -> str:
        """The sample name."""
        return self._core.sample()

    @property
    def method(self) -> str:
        """The name of the acquisition method."""
        return self._core.method()

    @property
    def acquired(self) -> datetime:
        """The acquisition time, timezone-aware, in the zone the instrument recorded."""
        seconds, zone_minutes = self._core.acquisition_time()
        zone = timezone(timedelta(minutes=zone_minutes))
        return datetime.fromtimestamp(seconds, tz=timezone.utc).astimezone(zone)

    # Spectra --------------------------------------------------------------------------------

    def __len__(self) -> int:
        return self._core.count()

    def refresh(self) -> int:
        """Count the spectra again, taking in those a running acquisition has added since.

        Returns the new number of spectra.
        """
        return self._core.refresh()

    def follow(self, poll: float = 1.0, timeout: float | None = None) -> Iterator[Spectrum]:
        """Yield every spectrum in order as a running acquisition writes it.

        Starts with the spectra already there, then calls :meth:`refresh` every ``poll``
        seconds and yields the new ones; a spectrum is counted only once all its data is on
        disk. Ends when the acquisition has finished and every spectrum it wrote was yielded (at
        once for a finished analysis), or after ``timeout`` seconds without a new spectrum.
        """
        if not poll > 0:
            raise ValueError(f"poll must be a positive number of seconds, not {poll!r}")
        if timeout is not None and not timeout >= 0:
            raise ValueError(f"timeout must be None or a number of seconds >= 0, not {timeout!r}")
        position = 0
        last_new = time.monotonic()
        # Once the acquisition's state says finished, a count taken after it holds every spectrum
        # written. Reading the state costs a reading of the container's sessions: it is read first
        # (a finished analysis ends at once) and then only when a count did not grow.
        finished = not _core.acquiring(self.path)
        while True:
            count = self.refresh()
            if not finished and count == position and not _core.acquiring(self.path):
                finished = True
                count = self.refresh()
            if position < count:
                while position < count:
                    yield self._spectrum(position)
                    position += 1
                last_new = time.monotonic()
            if finished:
                return
            waited = time.monotonic() - last_new
            if timeout is not None and waited >= timeout:
                return
            time.sleep(poll if timeout is None else min(poll, timeout - waited))

    @overload
    def __getitem__(self, index: int) -> Spectrum: ...

    @overload
    def __getitem__(self, index: slice) -> list[Spectrum]: ...

    def __getitem__(self, index: int | slice) -> Spectrum | list[Spectrum]:
        count = len(self)
        if isinstance(index, slice):
            return [self._spectrum(i) for i in range(*index.indices(count))]
        position = operator.index(index)
        if position < 0:
            position += count
        if not 0 <= position < count:
            raise IndexError(f"spectrum index {index} out of range ({count} spectra)")
        return self._spectrum(position)

    def __iter__(self) -> Iterator[Spectrum]:
        for position in range(len(self)):
            yield self._spectrum(position)

    def _spectrum(self, position: int) -> Spectrum:
        ms_level, retention_time, precursors = self._core.header(position)
        return Spectrum(self._core, position, ms_level, retention_time, precursors)

    # Bulk forms -------------------------------------------------------------------------------

    def peaks(
        self, kind: Literal["line", "profile"] = "line", ms_level: int | None = None
    ) -> Peaks:
        """Every spectrum's arrays of one kind as flat arrays, read in one call.

        The spectra are decoded on every core (each worker opens the analysis for itself) and
        joined in index order; the GIL is released meanwhile. ``kind`` is ``"line"`` (the stored peak list) or ``"profile"``; ``ms_level`` keeps only
        spectra of that level (1 full scans, 2 MS/MS, ...). A spectrum without data of that kind
        has no points. See :class:`Peaks` for the layout.
        """
        level = 0 if ms_level is None else int(ms_level)
        if ms_level is not None and level < 1:
            raise ValueError(f"ms_level is 1 or more, not {ms_level}")
        mz, intensity, offsets, index = self._core.peaks(mode_of(kind), level)
        return Peaks(mz, intensity, offsets, index)

    def spectra_table(self, kind: Literal["line", "profile"] = "line") -> pd.DataFrame:
        """One row per spectrum, read in one call.

        Columns: ``index``, ``ms_level``, ``retention_time`` (seconds), ``precursor_mz`` (the
        first precursor, NaN for a full scan), ``polarity`` (``"positive"``, ``"negative"``, or
        None where the acquisition parameters do not record it), and over the arrays of
        ``kind``: ``points``, ``tic`` (sum of intensities), ``base_peak_mz`` and
        ``base_peak_intensity`` (NaN without points).
        """
        columns = self._table_columns(kind)
        del columns["precursors"], columns["precursor_offsets"]
        return pd.DataFrame(columns).set_index("index", drop=False).rename_axis(None)

    def _table_columns(self, kind: Literal["line", "profile"]) -> dict[str, npt.NDArray[Any]]:
        """The spectra table's columns as arrays, with every spectrum's precursors besides:
        spectrum ``i``'s are ``precursors[precursor_offsets[i]:precursor_offsets[i + 1]]``."""
        columns: dict[str, npt.NDArray[Any]] = self._core.table(mode_of(kind))
        columns["polarity"] = _POLARITY_NAMES[columns["polarity"].astype(np.int64) + 1]
        return columns

    def plot_chromatogram(
        self,
        kind: Literal["tic", "bpc"] = "tic",
        ms_level: int | None = 1,
        ax: Axes | None = None,
        data: Literal["line", "profile"] = "line",
    ) -> Axes:
        """Plot the total ion current (``"tic"``) or base peak (``"bpc"``) chromatogram.

        Needs matplotlib (``pip install pelidor[plot]``). Spectra of ``ms_level`` only (all when
        None), over their ``data`` arrays. Returns the axes drawn on.
        """
        from pelidor._plot import plot_chromatogram

        if kind not in ("tic", "bpc"):
            raise ValueError(f"kind is 'tic' or 'bpc', not {kind!r}")
        table = self.spectra_table(data)
        if ms_level is not None:
            table = table[table["ms_level"] == ms_level]
        values = table["tic"] if kind == "tic" else table["base_peak_intensity"].fillna(0.0)
        level = "all levels" if ms_level is None else f"MS{ms_level}"
        title = f"{self.name}: {'TIC' if kind == 'tic' else 'BPC'} ({level})"
        ylabel = "total ion current" if kind == "tic" else "base peak intensity"
        return plot_chromatogram(table["retention_time"], values, title, ylabel, ax)


def open(path: str | os.PathLike[str]) -> Analysis:  # noqa: A001 - the module's entry point
    """Open the analysis in the directory ``path``; see :class:`Analysis`."""
    return Analysis(path)
