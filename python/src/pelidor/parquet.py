"""Analyses as Parquet tables (needs pyarrow: ``pip install pelidor[batch]``).

:func:`to_parquet` writes one analysis as a directory of two Parquet files:

``spectra.parquet``, one row per spectrum:
    ``analysis`` (string, the analysis name), ``index`` (int64, position in the analysis),
    ``ms_level`` (int32), ``retention_time`` (float64, seconds), ``precursor_mz``
    (list<float64>, every precursor stage in stored order, empty for a full scan), ``tic``
    (float64), ``base_peak_mz`` and ``base_peak_intensity`` (float64, null without points),
    ``polarity`` (string ``"positive"``/``"negative"``, null when not recorded), ``points``
    (int64, number of points of the kind written).

``peaks.parquet``, one row per point (long form), in spectrum order then stored point order:
    ``analysis`` (string), ``index`` (int64, the spectrum's position), ``mz`` and
    ``intensity`` (float64).

Both files are zstd-compressed; the peaks file has row groups of about a million points (16 MB
before compression), small enough to skip by statistics, large enough to scan fast. Each file
carries the analysis' descriptive fields as JSON under the key ``pelidor`` of its key-value
metadata: ``name``, ``path``, ``operator``, ``sample``, ``method``, ``acquired`` (ISO 8601 with
its zone), ``kind`` (``line``/``profile``), ``ms_level`` (null for all) and ``spectra``.

From the shell: ``python -m pelidor.parquet ANALYSIS... -o OUT [--profile] [--ms-level N]``, which
``pelidor convert --format parquet`` runs.
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import sys
import uuid
from dataclasses import dataclass
from typing import Any, Callable, Literal, Sequence

import numpy as np

from pelidor._analysis import Analysis
from pelidor._core import PelidorError

try:
    import pyarrow as pa  # type: ignore[import-untyped]
    import pyarrow.parquet as pq  # type: ignore[import-untyped]
except ImportError as error:  # pragma: no cover - depends on the installation
    raise ImportError("pelidor.parquet needs pyarrow: pip install pelidor[batch]") from error

METADATA_KEY = b"pelidor"
COMPRESSION = "zstd"
PEAKS_ROW_GROUP = 1 << 20
SPECTRA_FILE = "spectra.parquet"
PEAKS_FILE = "peaks.parquet"

SPECTRA_SCHEMA = pa.schema(
    [
        ("analysis", pa.string()),
        ("index", pa.int64()),
        ("ms_level", pa.int32()),
        ("retention_time", pa.float64()),
        ("precursor_mz", pa.list_(pa.float64())),
        ("tic", pa.float64()),
        ("base_peak_mz", pa.float64()),
        ("base_peak_intensity", pa.float64()),
        ("polarity", pa.string()),
        ("points", pa.int64()),
    ]
)
PEAKS_SCHEMA = pa.schema(
    [
        ("analysis", pa.string()),
        ("index", pa.int64()),
        ("mz", pa.float64()),
        ("intensity", pa.float64()),
    ]
)


@dataclass(frozen=True)
class ParquetOutput:
    """What :func:`to_parquet` wrote: the directory, its two files and the counts."""

    directory: str
    spectra_path: str
    peaks_path: str
    spectra: int
    points: int


def descriptive_fields(analysis: Analysis) -> dict[str, Any]:
    """The analysis' descriptive fields as JSON-ready values. A field the analysis cannot give
    (a missing method record, say) is None, as in ``pelidor dump``: the spectra stay readable."""

    def field(read: Callable[[], Any]) -> Any:
        try:
            return read()
        except PelidorError:
            return None

    acquired = field(lambda: analysis.acquired)
    return {
        "name": analysis.name,
        "path": os.path.abspath(analysis.path),
        "operator": field(lambda: analysis.operator),
        "sample": field(lambda: analysis.sample),
        "method": field(lambda: analysis.method),
        "acquired": None if acquired is None else acquired.isoformat(),
    }


def _check_kind(kind: str, ms_level: int | None) -> None:
    if kind not in ("line", "profile"):
        raise ValueError(f"kind is 'line' or 'profile', not {kind!r}")
    if ms_level is not None and int(ms_level) < 1:
        raise ValueError(f"ms_level is 1 or more, not {ms_level}")


def spectra_table(
    analysis: Analysis,
    kind: Literal["line", "profile"] = "line",
    ms_level: int | None = None,
    *,
    with_analysis: bool = True,
) -> pa.Table:
    """The spectra table of the layout above (without the ``analysis`` column when
    ``with_analysis`` is false, as in a catalog partitioned by analysis)."""
    _check_kind(kind, ms_level)
    columns = analysis._table_columns(kind)
    positions = columns["index"]
    precursors = pa.ListArray.from_arrays(
        pa.array(columns["precursor_offsets"], type=pa.int32()), pa.array(columns["precursors"], type=pa.float64())
    )

    def nullable(column: str) -> pa.Array:
        values = columns[column]
        return pa.array(values, type=pa.float64(), mask=np.isnan(values))

    table = {
        "analysis": pa.array([analysis.name] * len(positions), type=pa.string()),
        "index": pa.array(positions, type=pa.int64()),
        "ms_level": pa.array(columns["ms_level"].astype(np.int32), type=pa.int32()),
        "retention_time": pa.array(columns["retention_time"], type=pa.float64()),
        "precursor_mz": precursors,
        "tic": pa.array(columns["tic"], type=pa.float64()),
        "base_peak_mz": nullable("base_peak_mz"),
        "base_peak_intensity": nullable("base_peak_intensity"),
        "polarity": pa.array(columns["polarity"], type=pa.string()),
        "points": pa.array(columns["points"], type=pa.int64()),
    }
    schema = SPECTRA_SCHEMA if with_analysis else SPECTRA_SCHEMA.remove(0)
    if not with_analysis:
        del table["analysis"]
    result = pa.Table.from_pydict(table, schema=schema)
    if ms_level is not None:
        result = result.filter(pa.array(columns["ms_level"] == int(ms_level)))
    return result


def peaks_table(
    analysis: Analysis, kind: Literal["line", "profile"] = "line", ms_level: int | None = None
) -> pa.Table:
    """The peaks table of the layout above: one row per point."""
    _check_kind(kind, ms_level)
    peaks = analysis.peaks(kind, ms_level)
    counts = np.diff(peaks.offsets)
    spectrum_index = np.repeat(peaks.spectrum_index.astype(np.int64), counts)
    return pa.Table.from_pydict(
        {
            "analysis": pa.array([analysis.name] * len(peaks.mz), type=pa.string()),
            "index": pa.array(spectrum_index, type=pa.int64()),
            "mz": pa.array(peaks.mz, type=pa.float64()),
            "intensity": pa.array(peaks.intensity, type=pa.float64()),
        },
        schema=PEAKS_SCHEMA,
    )


def write_table(table: pa.Table, path: str, metadata: dict[str, Any], row_group_size: int | None = None) -> None:
    """Writes ``table`` zstd-compressed with ``metadata`` as JSON under the ``pelidor`` key."""
    existing = table.schema.metadata or {}
    table = table.replace_schema_metadata({**existing, METADATA_KEY: json.dumps(metadata, sort_keys=True).encode()})
    pq.write_table(table, path, compression=COMPRESSION, row_group_size=row_group_size)


def read_metadata(path: str | os.PathLike[str]) -> dict[str, Any]:
    """The descriptive fields stored in a Parquet file written here."""
    metadata = pq.read_schema(os.fspath(path)).metadata or {}
    if METADATA_KEY not in metadata:
        raise ValueError(f"{os.fspath(path)} was not written by pelidor")
    result: dict[str, Any] = json.loads(metadata[METADATA_KEY])
    return result


def is_parquet_output(directory: str | os.PathLike[str]) -> bool:
    """Whether ``directory`` holds what :func:`to_parquet` writes and nothing else (an empty
    directory too): one that may be replaced without losing anything."""
    return set(os.listdir(directory)) <= {SPECTRA_FILE, PEAKS_FILE}


def replace_directory(source: str, target: str) -> None:
    """Moves the finished directory ``source`` onto ``target``. A rename cannot replace a
    non-empty directory, so an older ``target`` is moved aside first and removed after; at no
    moment is a half-written directory under the final name."""
    if os.path.isdir(target):
        aside = f"{target}.old-{uuid.uuid4().hex}"
        os.rename(target, aside)
        os.rename(source, target)
        shutil.rmtree(aside, ignore_errors=True)
    else:
        os.replace(source, target)


def to_parquet(
    path_or_analysis: str | os.PathLike[str] | Analysis,
    out: str | os.PathLike[str],
    *,
    kind: Literal["line", "profile"] = "line",
    ms_level: int | None = None,
) -> ParquetOutput:
    """Write an analysis (a path or an open :class:`~pelidor.Analysis`) to the directory ``out`` as
    ``spectra.parquet`` and ``peaks.parquet`` (see the module's documentation for the layout).

    ``kind`` chooses the line spectra (the stored peak lists) or the profiles; ``ms_level`` keeps
    one MS level. The files are written beside ``out`` and moved onto it when complete, so ``out``
    never holds a partial result; an earlier output at ``out`` is replaced, any other existing
    directory raises FileExistsError.
    """
    _check_kind(kind, ms_level)
    if isinstance(path_or_analysis, Analysis):
        return _write(path_or_analysis, os.fspath(out), kind, ms_level)
    with Analysis(path_or_analysis) as analysis:
        return _write(analysis, os.fspath(out), kind, ms_level)


def _write(analysis: Analysis, out: str, kind: Literal["line", "profile"], ms_level: int | None) -> ParquetOutput:
    out = os.path.normpath(out)
    # Replacing removes the old directory with all it holds: only an earlier output may go.
    if os.path.isdir(out) and not is_parquet_output(out):
        raise FileExistsError(f"{out} holds other files than a Parquet output; it is not replaced")
    spectra = spectra_table(analysis, kind, ms_level)
    peaks = peaks_table(analysis, kind, ms_level)
    metadata = {
        **descriptive_fields(analysis),
        "kind": kind,
        "ms_level": None if ms_level is None else int(ms_level),
        "spectra": spectra.num_rows,
    }
    parent = os.path.dirname(out) or "."
    os.makedirs(parent, exist_ok=True)
    partial = os.path.join(parent, f".{os.path.basename(out)}.{uuid.uuid4().hex}.part")
    os.mkdir(partial)
    try:
        write_table(spectra, os.path.join(partial, SPECTRA_FILE), metadata)
        write_table(peaks, os.path.join(partial, PEAKS_FILE), metadata, PEAKS_ROW_GROUP)
        replace_directory(partial, out)
    except BaseException:
        shutil.rmtree(partial, ignore_errors=True)
        raise
    return ParquetOutput(
        out, os.path.join(out, SPECTRA_FILE), os.path.join(out, PEAKS_FILE), spectra.num_rows, peaks.num_rows
    )


def output_directories(analyses: Sequence[str], output: str) -> list[str] | str:
    """The directory each analysis is written to, or why the command cannot be carried out.

    ``output`` is the directory for a single analysis, unless it ends in a separator or is an
    existing directory other than an earlier output: then, as for several analyses, it is a
    folder receiving ``<name without .d>.parquet`` per analysis, the name being the analysis
    directory's own (``.`` stands for the working directory's), never anything stored inside.
    Names are compared without letter case, as some file systems do."""
    separators = tuple(sep for sep in (os.sep, os.altsep) if sep)
    folder = (
        len(analyses) > 1
        or output.endswith(separators)
        or (os.path.isdir(output) and not is_parquet_output(output))
    )
    if not folder:
        return [output]
    targets: list[str] = []
    taken: dict[str, str] = {}
    for path in analyses:
        stem = os.path.basename(os.path.normpath(os.path.abspath(path)))
        stem = stem[:-2] if stem.lower().endswith(".d") and len(stem) > 2 else stem
        if not stem or stem.endswith(":"):
            return f"no directory name can be made from {path!r}; convert it on its own and name it with -o"
        name = f"{stem}.parquet"
        if name.casefold() in taken:
            return f"{taken[name.casefold()]!r} and {path!r} would both be written to {name}"
        taken[name.casefold()] = path
        targets.append(os.path.join(output, name))
    return targets


def main(argv: Sequence[str] | None = None, prog: str = "python -m pelidor.parquet") -> int:
    """``python -m pelidor.parquet``: converts analyses to Parquet directories.

    The output names the directory for one analysis and a folder for several (see
    :func:`output_directories`). Exit status 0 all written, 1 some failed, 2 bad arguments.
    """
    parser = argparse.ArgumentParser(prog=prog, description="Write analyses as Parquet spectra and peaks tables.")
    parser.add_argument("analyses", nargs="+", metavar="ANALYSIS", help="analysis directory")
    parser.add_argument("-o", "--output", required=True, help="output directory (or folder for several)")
    data = parser.add_mutually_exclusive_group()
    data.add_argument("--line", dest="kind", action="store_const", const="line", help="line spectra (default)")
    data.add_argument("--profile", dest="kind", action="store_const", const="profile", help="profile spectra")
    parser.add_argument("--ms-level", type=int, help="keep one MS level")
    args = parser.parse_args(argv)
    kind: Literal["line", "profile"] = "profile" if args.kind == "profile" else "line"
    if args.ms_level is not None and args.ms_level < 1:
        parser.error("--ms-level is 1 or more")
    targets = output_directories(args.analyses, args.output)
    if isinstance(targets, str):
        parser.error(targets)
    status = 0
    for path, target in zip(args.analyses, targets):
        try:
            written = to_parquet(path, target, kind=kind, ms_level=args.ms_level)
        except (PelidorError, OSError) as error:
            print(f"{prog}: {path}: {error}", file=sys.stderr)
            status = 1
            continue
        print(f"{path} -> {written.directory}: {written.spectra} spectra, {written.points} points")
    return status


if __name__ == "__main__":
    sys.exit(main())
