"""Pelidor: ion trap mass spectrometry analyses as numpy arrays and pandas tables.

Open an analysis directory and read its spectra::

    import pelidor
    with pelidor.open("run01.d") as analysis:
        print(analysis.name, analysis.acquired, len(analysis))
        spectrum = analysis[0]
        print(spectrum.ms_level, spectrum.retention_time, spectrum.mz[:5])
"""

from pelidor._analysis import Analysis, Peaks, open
from pelidor._convert import Conversion, convert
from pelidor._core import (
    AnalysisCorruptError,
    ClosedAnalysisError,
    NoAnalysisError,
    PelidorError,
    UnexpectedError,
)
from pelidor._spectrum import Spectrum
from pelidor._verify import Verification, verify

__version__ = "0.1.0"

__all__ = [
    "Analysis",
    "AnalysisCorruptError",
    "ClosedAnalysisError",
    "Conversion",
    "NoAnalysisError",
    "Peaks",
    "PelidorError",
    "Spectrum",
    "UnexpectedError",
    "Verification",
    "convert",
    "open",
    "verify",
]
