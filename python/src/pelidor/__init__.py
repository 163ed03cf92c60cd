"""Pelidor: ion trap mass spectrometry analyses as numpy arrays and pandas tables.

Open an analysis directory and read its spectra::

    import pelidor
    with pelidor.open("run01.d") as analysis:
        print(analysis.name, analysis.acquired, len(analysis))
        spectrum = analysis[0]
        print(spectrum.ms_level, spectrum.retention_time, spectrum.mz[:5])
"""

from importlib.metadata import version as _distribution_version
from typing import TYPE_CHECKING

from pelidor._analysis import Analysis, open
from pelidor._arrays import Peaks, Trace
from pelidor._convert import Conversion, convert
from pelidor._core import (
    AnalysisCorruptError,
    ClosedAnalysisError,
    NoAnalysisError,
    PelidorError,
    UnexpectedError,
)
from pelidor._selection import Selection
from pelidor._spectrum import Spectrum
from pelidor._verify import Verification, verify

if TYPE_CHECKING:
    from pelidor.parquet import to_parquet

# The project's one version, written into the package's metadata when the wheel is built.
__version__ = _distribution_version("pelidor")


def __getattr__(name: str) -> object:
    # to_parquet needs pyarrow, an optional dependency: imported when first asked for.
    if name == "to_parquet":
        from pelidor.parquet import to_parquet

        return to_parquet
    raise AttributeError(f"module 'pelidor' has no attribute {name!r}")

__all__ = [
    "Analysis",
    "AnalysisCorruptError",
    "ClosedAnalysisError",
    "Conversion",
    "NoAnalysisError",
    "Peaks",
    "PelidorError",
    "Selection",
    "Spectrum",
    "Trace",
    "UnexpectedError",
    "Verification",
    "convert",
    "open",
    "verify",
]
