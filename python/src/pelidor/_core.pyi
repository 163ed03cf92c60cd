"""Pelidor's C++ entry points; use the pelidor package instead."""

from typing import Any, Callable

import numpy as np
import numpy.typing as npt

MODE_LINE: int
MODE_PROFILE: int

class PelidorError(Exception):
    """Base class of the errors Pelidor raises."""

    kind: int
    path: str | None

class NoAnalysisError(PelidorError):
    """The path holds no analysis that can be recognised."""

class AnalysisCorruptError(PelidorError):
    """The analysis file is there but cannot be read as it should."""

class UnexpectedError(PelidorError):
    """Any other failure of the reader."""

class ClosedAnalysisError(PelidorError, ValueError):
    """An analysis used after it was closed."""

class Analysis:
    def __init__(self, path: str) -> None: ...
    @property
    def path(self) -> str: ...
    def close(self) -> None: ...
    @property
    def closed(self) -> bool: ...
    def count(self) -> int: ...
    def refresh(self) -> int: ...
    def name(self) -> str: ...
    def operator_name(self) -> str: ...
    def sample(self) -> str: ...
    def method(self) -> str: ...
    def acquisition_time(self) -> tuple[int, int]: ...
    def header(self, index: int) -> tuple[int, float, npt.NDArray[np.float64]]: ...
    def xy(self, mode: int, index: int) -> tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]] | None: ...
    def parameters(self, index: int) -> list[tuple[str, str, float | str]]: ...
    def variables(self, index: int) -> list[dict[str, Any]]: ...
    def peaks(
        self, mode: int, ms_level: int
    ) -> tuple[
        npt.NDArray[np.float64], npt.NDArray[np.float64], npt.NDArray[np.int64], npt.NDArray[np.int64]
    ]: ...
    def table(self, mode: int) -> dict[str, npt.NDArray[Any]]: ...
    def peaks_at(
        self, mode: int, indices: npt.NDArray[np.int64]
    ) -> tuple[
        npt.NDArray[np.float64], npt.NDArray[np.float64], npt.NDArray[np.int64], npt.NDArray[np.int64]
    ]: ...
    def table_at(self, mode: int, indices: npt.NDArray[np.int64]) -> dict[str, npt.NDArray[Any]]: ...

class SpectrumSelection:
    def __init__(
        self,
        ms_levels: str | None = None,
        scans: str | None = None,
        rt: str | None = None,
        rt_start: float | None = None,
        rt_end: float | None = None,
        precursor_mz: str | None = None,
        tol: str | None = None,
    ) -> None: ...
    @property
    def selects_all(self) -> bool: ...

_TraceParts = tuple[str, npt.NDArray[np.float64], npt.NDArray[np.float64], npt.NDArray[np.int64]]

def select(analysis: Analysis, selection: SpectrumSelection) -> npt.NDArray[np.int64]: ...
def chromatograms(
    analysis: Analysis,
    selection: SpectrumSelection,
    mode: int,
    threads: int,
    progress: Callable[[int, int], object] | None = None,
) -> tuple[_TraceParts, _TraceParts]: ...
def xic(
    analysis: Analysis,
    mz: list[str],
    targets_file: str | None,
    tol: str | None,
    aggregate: str,
    selection: SpectrumSelection,
    mode: int,
    threads: int,
    progress: Callable[[int, int], object] | None = None,
) -> list[_TraceParts]: ...
def nearest(analysis: Analysis, time: str, ms_level: int) -> int | None: ...

def verify(path: str) -> dict[str, Any]: ...
def acquiring(path: str) -> bool: ...
def convert(args: list[str]) -> list[dict[str, Any]]: ...
def read_all_through_access(path: str) -> int: ...
