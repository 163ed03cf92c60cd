"""Conversion of analyses to mzML or MGF files over the export library."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Iterable, Literal

from pelidor import _core
from pelidor._core import NoAnalysisError, PelidorError


@dataclass(frozen=True)
class Conversion:
    """The outcome of converting one analysis: the file written and its spectra counts.

    ``spectra_without_data`` counts spectra written without points because they had none of the
    data asked for.
    """

    input: str
    output: str
    spectra_written: int
    spectra_without_data: int


def convert(
    paths: str | os.PathLike[str] | Iterable[str | os.PathLike[str]],
    out: str | os.PathLike[str],
    *,
    format: Literal["mzml", "mgf"] | None = None,  # noqa: A002 - the command line's own name
    indexed: bool = True,
    zlib: bool = False,
    data: Literal["line", "profile"] | None = None,
    ms_level: int | str | None = None,
    gzip: bool = False,
    jobs: int = 1,
    parameters: bool = False,
    scans: str | None = None,
    rt: str | None = None,
    drop_zeros: bool = False,
    min_intensity: float | None = None,
    min_fraction: float | None = None,
    most_intense: int | None = None,
) -> list[Conversion]:
    """Convert analyses to indexed mzML 1.1.0 (or MGF), exactly as ``pelidor convert`` does.

    With one analysis ``out`` is the file to write, and its name gives the format (``.mzML``,
    ``.mgf``, each also with ``.gz``); a name of another format than ``format``, or of none
    when ``format`` is not given, raises ``ValueError``. With several analyses, or when ``out``
    is a folder or ends in a separator, each analysis becomes
    ``<out>/<directory name without .d>.mzML`` (or ``.mgf`` with ``format="mgf"``). Missing
    folders are made. ``indexed`` (default) writes indexedmzML, ``zlib`` compresses the arrays
    (default: not compressed, which every search engine reads; mzML only);
    ``data`` chooses the line or the profile spectra (default: the line spectrum where there is
    one, else the profile); ``gzip`` compresses the file;
    ``jobs`` converts that many analyses at once. ``parameters`` (mzML only) gives each spectrum
    its whole variable table, as ``pelidor dump --variables`` lists it, as
    ``<userParam>`` elements: the display name, the value (``xsd:double``, ``xsd:int`` or
    ``xsd:string``) and the unit where it is an ontology term; pyteomics shows them as keys of
    the spectrum.

    Selections choose the spectra written, as the command line's options of the same names:
    ``ms_level`` an MS level or a set of them (``1`` or ``"1,3"``), ``scans`` scan numbers
    (``"1-5,20,30-"``, counting from 1), ``rt`` a retention time range (``"600-1200"`` seconds,
    ``"10-20min"``). Intensity filters leave points out of the written arrays, in this order:
    ``drop_zeros`` drops zero-intensity points but those beside a non-zero point,
    ``min_intensity`` drops points below it, ``min_fraction`` those below that fraction of the
    spectrum's highest intensity, ``most_intense`` keeps that many of the most intense points.
    The file's total ion current and base peak chromatograms follow the spectra written.

    Returns one :class:`Conversion` per analysis. When any analysis fails the others are still
    written, and :class:`NoAnalysisError` (when no failed analysis could be opened at all) or :class:`PelidorError`
    is raised naming every failure; its ``conversions`` attribute lists those that succeeded.
    Invalid options raise ``ValueError``.
    """
    inputs = [os.fspath(paths)] if isinstance(paths, (str, os.PathLike)) else [os.fspath(p) for p in paths]
    if not inputs:
        raise ValueError("no analysis to convert")
    # Options first, then the inputs after "--", so that no path is ever taken for an option.
    args = [f"--output={os.fspath(out)}"]
    if int(jobs) != 1:
        args.append(f"--jobs={int(jobs)}")
    if format is not None:
        args.append(f"--format={format}")
    # Only a change from the defaults is passed: MGF refuses the options of mzML.
    if not indexed:
        args.append("--no-index")
    if zlib:
        args.append("--zlib")
    if data is not None:
        if data not in ("line", "profile"):
            raise ValueError(f"data is 'line', 'profile' or None, not {data!r}")
        args.append(f"--{data}")
    if ms_level is not None:
        args.append(f"--ms-level={ms_level if isinstance(ms_level, str) else int(ms_level)}")
    if scans is not None:
        args.append(f"--scans={scans}")
    if rt is not None:
        args.append(f"--rt={rt}")
    if drop_zeros:
        args.append("--drop-zeros")
    if min_intensity is not None:
        args.append(f"--min-intensity={float(min_intensity)!r}")
    if min_fraction is not None:
        args.append(f"--min-fraction={float(min_fraction)!r}")
    if most_intense is not None:
        args.append(f"--most-intense={int(most_intense)}")
    if gzip:
        args.append("--gzip")
    if parameters:
        args.append("--parameters")
    args += ["--", *inputs]

    outcomes = _core.convert(args)
    done = [
        Conversion(o["input"], o["output"], o["spectra_written"], o["spectra_without_data"])
        for o in outcomes
        if o["ok"]
    ]
    failed = [o for o in outcomes if not o["ok"]]
    if failed:
        message = "; ".join(f"{o['input']}: {o['error']}" for o in failed)
        error_class = NoAnalysisError if all(o["cannot_open"] for o in failed) else PelidorError
        error = error_class(message)
        error.conversions = done  # type: ignore[attr-defined]
        raise error
    return done
