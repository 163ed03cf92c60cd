"""The work one task does on a worker: convert or catalog one analysis.

A task may run twice (Dask runs a task again when its worker dies), so every task is
idempotent: it writes under a unique temporary name inside the output folder and moves the
result onto its final name in one rename. A killed task leaves only its temporary, which the
client removes at the end of the run; the final name holds either nothing or a complete file.
A task never raises for a failing analysis: the failure is part of its result, so that a
damaged input is reported instead of retried.
"""

from __future__ import annotations

import hashlib
import os
import shutil
import time
import uuid
from typing import Any

# Prefix of the temporary folders tasks write in; the client removes leftovers by this name.
TEMPORARY_PREFIX = ".pelidor-batch-"
SHA1_CHUNK = 1 << 20


def sha1_of(path: str) -> str:
    """SHA-1 of a file, or of a Parquet output directory: its two files in a fixed order."""
    digest = hashlib.sha1()
    if os.path.isdir(path):
        from pelidor.parquet import PEAKS_FILE, SPECTRA_FILE

        files = [os.path.join(path, SPECTRA_FILE), os.path.join(path, PEAKS_FILE)]
    else:
        files = [path]
    for name in files:
        with open(name, "rb") as stream:
            while chunk := stream.read(SHA1_CHUNK):
                digest.update(chunk)
    return digest.hexdigest()


def _temporary_folder(output: str) -> str:
    parent = os.path.dirname(output) or "."
    os.makedirs(parent, exist_ok=True)
    folder = os.path.join(parent, f"{TEMPORARY_PREFIX}{uuid.uuid4().hex}")
    os.mkdir(folder)
    return folder


def convert_one(source: str, output: str, options: dict[str, Any]) -> dict[str, Any]:
    """Converts ``source`` to ``output`` (format and options as ``pelidor convert`` takes them,
    ``format`` "parquet" through :func:`pelidor.to_parquet`). Returns the outcome: status
    ``converted`` with spectra written and SHA-1, or ``failed`` with the error text."""
    import pelidor

    started = time.perf_counter()
    outcome: dict[str, Any] = {"input": source, "output": output, "spectra": 0, "sha1": "", "error": ""}
    folder = None
    try:
        folder = _temporary_folder(output)
        # Same base name as the final file: the converter may write the name into the file.
        staged = os.path.join(folder, os.path.basename(output))
        options = dict(options)
        fmt = options.pop("format")
        if fmt == "parquet":
            from pelidor.parquet import to_parquet

            written = to_parquet(source, staged, kind=options.get("data") or "line", ms_level=options.get("ms_level"))
            outcome["spectra"] = written.spectra
        else:
            conversions = pelidor.convert(source, staged, format=fmt, jobs=1, **options)
            outcome["spectra"] = conversions[0].spectra_written
        outcome["sha1"] = sha1_of(staged)
        if os.path.isdir(staged):
            from pelidor.parquet import replace_directory

            replace_directory(staged, output)
        else:
            os.replace(staged, output)
        outcome["status"] = "converted"
    except Exception as error:  # noqa: BLE001 - every failure of one input is reported, not raised
        outcome["status"] = "failed"
        outcome["error"] = f"{type(error).__name__}: {error}"
    finally:
        if folder is not None:
            shutil.rmtree(folder, ignore_errors=True)
    outcome["seconds"] = time.perf_counter() - started
    return outcome


def catalog_one(source: str, key: str, spectra_folder: str, kind: str) -> dict[str, Any]:
    """Writes the spectra table of ``source`` to ``<spectra_folder>/analysis=<key>/part-0.parquet``
    and returns its row of the analyses table (with the verify result)."""
    import pelidor
    from pelidor.parquet import descriptive_fields, spectra_table, write_table

    started = time.perf_counter()
    verification = pelidor.verify(source)
    row: dict[str, Any] = {
        "analysis": key,
        "path": os.path.abspath(source),
        "name": os.path.basename(os.path.normpath(source)),
        "operator": None,
        "sample": None,
        "method": None,
        "acquired": None,
        "spectra": 0,
        "verify": verification.status,
        "error": verification.error,
    }
    target = os.path.join(spectra_folder, f"analysis={key}")
    folder = None
    try:
        with pelidor.open(source) as analysis:
            fields = descriptive_fields(analysis)
            row.update({name: fields[name] for name in ("name", "operator", "sample", "method", "acquired")})
            table = spectra_table(analysis, kind, with_analysis=False)  # type: ignore[arg-type]
            row["spectra"] = table.num_rows
            folder = _temporary_folder(target)
            staged = os.path.join(folder, f"analysis={key}")
            os.mkdir(staged)
            write_table(table, os.path.join(staged, "part-0.parquet"), {**fields, "kind": kind, "spectra": table.num_rows})
            from pelidor.parquet import replace_directory

            replace_directory(staged, target)
        row["status"] = "cataloged"
    except Exception as error:  # noqa: BLE001 - reported in the analyses table
        row["status"] = "failed"
        row["error"] = row["error"] or f"{type(error).__name__}: {error}"
    finally:
        if folder is not None:
            shutil.rmtree(folder, ignore_errors=True)
    row["seconds"] = time.perf_counter() - started
    return row
