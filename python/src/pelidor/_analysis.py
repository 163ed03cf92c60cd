"""The analysis object: descriptive fields, spectra by index, bulk arrays and tables."""

from __future__ import annotations

import operator
import os
import time
from datetime import datetime, timedelta, timezone
from collections.abc import Callable, Iterable
from typing import TYPE_CHECKING, Any, Iterator, Literal, overload

import numpy as np
import numpy.typing as npt
import pandas as pd

from pelidor import _core
from pelidor._arrays import Peaks, Trace, polarity_names, table_frame, trace_frame, trace_of, traces_frame
from pelidor._selection import LevelSet, RetentionTimeRange, ScanSet, Selection, make_selection, threads_of
from pelidor._spectrum import Spectrum, mode_of

if TYPE_CHECKING:
    from matplotlib.axes import Axes

Progress = Callable[[int, int], object]
"""Told the spectra done and the spectra to read, now and then during a query."""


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
        return table_frame(self._core.table(mode_of(kind)))

    def _table_columns(self, kind: Literal["line", "profile"]) -> dict[str, npt.NDArray[Any]]:
        """The spectra table's columns as arrays, with every spectrum's precursors besides:
        spectrum ``i``'s are ``precursors[precursor_offsets[i]:precursor_offsets[i + 1]]``."""
        columns: dict[str, npt.NDArray[Any]] = self._core.table(mode_of(kind))
        columns["polarity"] = polarity_names(columns["polarity"])
        return columns

    # Queries ------------------------------------------------------------------------------

    def select(
        self,
        ms_level: LevelSet | None = None,
        scans: ScanSet | None = None,
        rt: RetentionTimeRange | None = None,
        precursor_mz: float | str | None = None,
        tol: str | None = None,
    ) -> Selection:
        """The spectra that meet every criterion given (none given: every spectrum).

        ``ms_level``: a level or levels (``1``, ``[2, 3]``, ``"2-"``); ``scans``: scan numbers
        counting from 1 as mzML's ``scan=N`` (``"1-5,20,30-"``, an int, ints or a ``range``);
        ``rt``: ``"600-1200"`` seconds, ``"10-20min"``, ``"600-"``, or ``(start, end)`` in
        seconds with None for an open end, both ends included; ``precursor_mz``: a precursor
        m/z the spectrum has within ``tol`` (``"10ppm"`` unless given, or ``"0.02da"``).

        A selection that matches nothing is empty, not an error. Raises ValueError naming the
        value for a malformed set, a reversed or empty range, a tolerance that is not positive
        or has an unknown unit. Reads no arrays; see :class:`Selection`.
        """
        selection = make_selection(ms_level, scans, rt, precursor_mz, tol)
        return Selection(self._core, _core.select(self._core, selection))

    @overload
    def tic(
        self,
        ms_level: LevelSet | None = 1,
        *,
        scans: ScanSet | None = None,
        rt: RetentionTimeRange | None = None,
        kind: Literal["line", "profile"] = "line",
        threads: int | None = None,
        progress: Progress | None = None,
        as_arrays: Literal[False] = False,
    ) -> pd.DataFrame: ...

    @overload
    def tic(
        self,
        ms_level: LevelSet | None = 1,
        *,
        scans: ScanSet | None = None,
        rt: RetentionTimeRange | None = None,
        kind: Literal["line", "profile"] = "line",
        threads: int | None = None,
        progress: Progress | None = None,
        as_arrays: Literal[True],
    ) -> Trace: ...

    def tic(
        self,
        ms_level: LevelSet | None = 1,
        *,
        scans: ScanSet | None = None,
        rt: RetentionTimeRange | None = None,
        kind: Literal["line", "profile"] = "line",
        threads: int | None = None,
        progress: Progress | None = None,
        as_arrays: bool = False,
    ) -> pd.DataFrame | Trace:
        """The total ion current chromatogram: per selected spectrum the sum of the intensities
        of its ``kind`` arrays (0 for a spectrum without such data).

        Full scans unless ``ms_level`` says otherwise (None: every level); ``scans`` and ``rt``
        narrow the spectra as in :meth:`select`. Decoded on ``threads`` threads (None: every
        core) with the GIL released; the values are the same for any count. ``progress``, when
        given, is called now and then with the spectra done and the spectra to read; what it
        raises stops the query (so does Ctrl+C while it runs). A frame with the columns
        ``retention_time``, ``intensity``, ``index``, or a :class:`Trace` with
        ``as_arrays=True``.
        """
        trace = self._chromatograms(ms_level, scans, rt, kind, threads, progress)[0]
        return trace if as_arrays else trace_frame(trace)

    @overload
    def bpc(
        self,
        ms_level: LevelSet | None = 1,
        *,
        scans: ScanSet | None = None,
        rt: RetentionTimeRange | None = None,
        kind: Literal["line", "profile"] = "line",
        threads: int | None = None,
        progress: Progress | None = None,
        as_arrays: Literal[False] = False,
    ) -> pd.DataFrame: ...

    @overload
    def bpc(
        self,
        ms_level: LevelSet | None = 1,
        *,
        scans: ScanSet | None = None,
        rt: RetentionTimeRange | None = None,
        kind: Literal["line", "profile"] = "line",
        threads: int | None = None,
        progress: Progress | None = None,
        as_arrays: Literal[True],
    ) -> Trace: ...

    def bpc(
        self,
        ms_level: LevelSet | None = 1,
        *,
        scans: ScanSet | None = None,
        rt: RetentionTimeRange | None = None,
        kind: Literal["line", "profile"] = "line",
        threads: int | None = None,
        progress: Progress | None = None,
        as_arrays: bool = False,
    ) -> pd.DataFrame | Trace:
        """The base peak chromatogram: per selected spectrum its highest intensity (0 without
        points). Arguments and result as :meth:`tic`."""
        trace = self._chromatograms(ms_level, scans, rt, kind, threads, progress)[1]
        return trace if as_arrays else trace_frame(trace)

    def _chromatograms(
        self,
        ms_level: LevelSet | None,
        scans: ScanSet | None,
        rt: RetentionTimeRange | None,
        kind: Literal["line", "profile"],
        threads: int | None,
        progress: Progress | None,
    ) -> tuple[Trace, Trace]:
        selection = make_selection(ms_level, scans, rt)
        tic, bpc = _core.chromatograms(self._core, selection, mode_of(kind), threads_of(threads), progress)
        return trace_of(tic), trace_of(bpc)

    @overload
    def xic(
        self,
        targets: float | Iterable[float] | str | os.PathLike[str],
        tol: str | None = "10ppm",
        rt: RetentionTimeRange | None = None,
        ms_level: LevelSet | None = None,
        *,
        scans: ScanSet | None = None,
        kind: Literal["line", "profile"] = "line",
        aggregate: Literal["sum", "max"] = "sum",
        threads: int | None = None,
        progress: Progress | None = None,
        as_arrays: Literal[False] = False,
    ) -> pd.DataFrame: ...

    @overload
    def xic(
        self,
        targets: float | Iterable[float] | str | os.PathLike[str],
        tol: str | None = "10ppm",
        rt: RetentionTimeRange | None = None,
        ms_level: LevelSet | None = None,
        *,
        scans: ScanSet | None = None,
        kind: Literal["line", "profile"] = "line",
        aggregate: Literal["sum", "max"] = "sum",
        threads: int | None = None,
        progress: Progress | None = None,
        as_arrays: Literal[True],
    ) -> list[Trace]: ...

    def xic(
        self,
        targets: float | Iterable[float] | str | os.PathLike[str],
        tol: str | None = "10ppm",
        rt: RetentionTimeRange | None = None,
        ms_level: LevelSet | None = None,
        *,
        scans: ScanSet | None = None,
        kind: Literal["line", "profile"] = "line",
        aggregate: Literal["sum", "max"] = "sum",
        threads: int | None = None,
        progress: Progress | None = None,
        as_arrays: bool = False,
    ) -> pd.DataFrame | list[Trace]:
        """Extracted-ion chromatograms of many targets in one pass over the spectra.

        ``targets``: an m/z, m/z values, or the path of a targets file (TSV with the columns
        ``mz``, ``tol``, ``rt_start``, ``rt_end``, ``ms_level``, ``name``, or a JSON list of
        objects with those keys, as ``pelidor xic --targets`` reads). ``tol`` is the window's
        half width, ``"10ppm"`` or ``"0.02da"``; in a targets file it is the default for lines
        without one. Per spectrum the value is the sum (``aggregate="sum"``) or the highest
        (``"max"``, below 0 if they all are) of the intensities whose m/z lies in
        ``[mz - w, mz + w]``, added in ascending m/z from 0.0, and 0 where no point lies inside. Full scans unless
        ``ms_level`` says otherwise; ``rt`` and ``scans`` narrow the spectra as in
        :meth:`select`.

        Decoded on ``threads`` threads (None: every core) with the GIL released; the values are
        the same for any count; ``progress`` as in :meth:`tic`. A long frame with the columns ``target``, ``retention_time``,
        ``intensity``, ``index`` (the targets one after another, in order), or one
        :class:`Trace` per target with ``as_arrays=True``. Raises ValueError naming the value
        for a tolerance that is not positive, an unknown unit, a bad range, a targets file line
        that cannot be read (with its number), or no target.
        """
        selection = make_selection(ms_level, scans, rt)
        mz: list[str] = []
        targets_file: str | None = None
        if isinstance(targets, (str, os.PathLike)):
            targets_file = os.fspath(targets)
        elif isinstance(targets, (int, float, np.number)):
            mz = [repr(float(targets))]
        else:
            mz = [repr(float(t)) for t in targets]
        parts = _core.xic(
            self._core, mz, targets_file, tol, aggregate, selection, mode_of(kind), threads_of(threads), progress
        )
        traces = [trace_of(p) for p in parts]
        return traces if as_arrays else traces_frame(traces)

    def spectrum_at(self, rt: float | str, ms_level: int | None = None) -> Spectrum:
        """The spectrum whose retention time is nearest to ``rt`` (seconds, or a text such as
        ``"12.5min"``), of ``ms_level`` only when given; the first of equally near ones.

        Raises ValueError for a time that cannot be read and IndexError when the analysis has
        no spectrum (of that level).
        """
        level = 0 if ms_level is None else operator.index(ms_level)
        if ms_level is not None and level < 1:
            raise ValueError(f"ms_level is 1 or more, not {ms_level!r}")
        index = _core.nearest(self._core, rt if isinstance(rt, str) else repr(float(rt)), level)
        if index is None:
            where = "" if ms_level is None else f" of MS level {level}"
            raise IndexError(f"no spectrum{where} in {self._path!r}")
        return self._spectrum(index)

    def plot_xic(
        self,
        targets: float | Iterable[float] | str | os.PathLike[str],
        tol: str | None = "10ppm",
        rt: RetentionTimeRange | None = None,
        ms_level: LevelSet | None = None,
        *,
        kind: Literal["line", "profile"] = "line",
        aggregate: Literal["sum", "max"] = "sum",
        ax: Axes | None = None,
    ) -> Axes:
        """Plot the extracted-ion chromatograms of :meth:`xic`, one line per target. Needs
        matplotlib (``pip install pelidor[plot]``). Returns the axes drawn on."""
        from pelidor._plot import plot_traces

        traces = self.xic(targets, tol, rt, ms_level, kind=kind, aggregate=aggregate, as_arrays=True)
        title = f"{self.name}: XIC ({aggregate}, {tol})" if tol else f"{self.name}: XIC ({aggregate})"
        return plot_traces(
            [(t.name, t.retention_time, t.intensity) for t in traces], title, "intensity", ax
        )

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
