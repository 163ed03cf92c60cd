"""Spectrum selections: the keyword arguments users write, and the view of the spectra chosen.

The texts and numbers are handed to the query library as they are, so that a selection is
understood and refused exactly as on the command line; this module only turns Python values
(ints, lists, ranges, tuples) into those texts."""

from __future__ import annotations

import operator
from collections.abc import Iterable, Iterator, Sequence
from typing import Literal, TypeAlias, Union, overload

import numpy as np
import numpy.typing as npt
import pandas as pd

from pelidor import _core
from pelidor._arrays import Peaks, table_frame
from pelidor._spectrum import Spectrum, mode_of

ScanSet: TypeAlias = Union[str, int, Iterable[int]]
"""Scan numbers (1-based, as mzML's ``scan=N``) or MS levels: ``"1-5,20,30-"``, an int, or
ints (a ``range`` too)."""
LevelSet: TypeAlias = Union[str, int, Iterable[int]]
RetentionTimeRange: TypeAlias = Union[str, tuple[Union[float, None], Union[float, None]]]
"""``"600-1200"`` (seconds), ``"10-20min"``, ``"600-"``, or ``(start, end)`` in seconds with
None for an open end."""


def _set_text(name: str, value: ScanSet | None) -> str | None:
    if value is None or isinstance(value, str):
        return value
    if isinstance(value, bool):
        raise TypeError(f"{name} is a set of whole numbers, not {value!r}")
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    if isinstance(value, range) and value.step == 1 and len(value) > 0:
        return f"{value.start}-{value.stop - 1}"
    try:
        return ",".join(str(operator.index(v)) for v in value)
    except TypeError:
        raise TypeError(f"{name} is a text such as '1-5,20', an int or ints, not {value!r}") from None


def _number_text(value: float | str) -> str:
    # repr reads back as the same double; texts go through as written.
    return value if isinstance(value, str) else repr(float(value))


def make_selection(
    ms_level: LevelSet | None = None,
    scans: ScanSet | None = None,
    rt: RetentionTimeRange | None = None,
    precursor_mz: float | str | None = None,
    tol: str | None = None,
) -> _core.SpectrumSelection:
    """The query library's selection; raises ValueError naming a value it cannot use."""
    rt_text: str | None = None
    rt_start: float | None = None
    rt_end: float | None = None
    if isinstance(rt, str):
        rt_text = rt
    elif rt is not None:
        try:
            start, end = rt
        except (TypeError, ValueError):
            raise TypeError(f"rt is a text such as '10-20min' or a (start, end) pair, not {rt!r}") from None
        if start is None and end is None:
            raise ValueError("rt (None, None) has no bound: leave rt out to select every time")
        rt_start = None if start is None else float(start)
        rt_end = None if end is None else float(end)
    return _core.SpectrumSelection(
        ms_levels=_set_text("ms_level", ms_level),
        scans=_set_text("scans", scans),
        rt=rt_text,
        rt_start=rt_start,
        rt_end=rt_end,
        precursor_mz=None if precursor_mz is None else _number_text(precursor_mz),
        tol=tol,
    )


def threads_of(threads: int | None) -> int:
    """The extension's thread count: 0 for every core."""
    if threads is None:
        return 0
    count = operator.index(threads)
    if count < 1:
        raise ValueError(f"threads is 1 or more (None for every core), not {threads!r}")
    return count


class Selection(Sequence[Spectrum]):
    """The spectra a selection keeps, made by :meth:`Analysis.select`.

    ``indices`` are their positions in the analysis, in increasing order. ``len()``, iteration
    and indexing give :class:`Spectrum` objects (a slice gives a narrower selection);
    :meth:`peaks` and :meth:`spectra_table` read the selected spectra only. The view reads
    through its analysis, which must stay open.
    """

    __slots__ = ("_core", "indices")

    indices: npt.NDArray[np.int64]

    def __init__(self, analysis: _core.Analysis, indices: npt.NDArray[np.int64]) -> None:
        self._core = analysis
        self.indices = indices
        self.indices.flags.writeable = False

    def __len__(self) -> int:
        return len(self.indices)

    @overload
    def __getitem__(self, index: int) -> Spectrum: ...

    @overload
    def __getitem__(self, index: slice) -> Selection: ...

    def __getitem__(self, index: int | slice) -> Spectrum | Selection:
        if isinstance(index, slice):
            return Selection(self._core, self.indices[index].copy())
        position = operator.index(index)
        count = len(self.indices)
        if not -count <= position < count:
            raise IndexError(f"selection index {index} out of range ({count} spectra selected)")
        return self._spectrum(int(self.indices[position]))

    def __iter__(self) -> Iterator[Spectrum]:
        for position in self.indices:
            yield self._spectrum(int(position))

    def __repr__(self) -> str:
        return f"<pelidor.Selection of {len(self)} spectra>"

    def _spectrum(self, position: int) -> Spectrum:
        ms_level, retention_time, precursors = self._core.header(position)
        return Spectrum(self._core, position, ms_level, retention_time, precursors)

    def peaks(self, kind: Literal["line", "profile"] = "line") -> Peaks:
        """The selected spectra's arrays of one kind as flat arrays, in selection order, decoded
        on every core with the GIL released; see :class:`Peaks`."""
        mz, intensity, offsets, index = self._core.peaks_at(mode_of(kind), self.indices)
        return Peaks(mz, intensity, offsets, index)

    def spectra_table(self, kind: Literal["line", "profile"] = "line") -> pd.DataFrame:
        """The rows of :meth:`Analysis.spectra_table` for the selected spectra, in selection
        order."""
        return table_frame(self._core.table_at(mode_of(kind), self.indices))
