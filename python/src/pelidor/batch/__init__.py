"""Batch conversion and a spectrum catalog of many analyses on a Dask cluster.

Needs ``pip install pelidor[batch]`` (dask, distributed, pyarrow). One task per analysis runs on
the cluster given by its scheduler address, or on a LocalCluster of one worker process per core::

    from pelidor import batch
    result = batch.convert(["/archive"], "/converted", format="mzml")
    print(result.exit_status, result.failed)
    batch.catalog(["/archive"], "/catalog")

The same from the shell: ``python -m pelidor.batch convert ROOT... -o OUT --format mzml`` and
``python -m pelidor.batch catalog ROOT... -o CATALOG`` (``--help`` lists the options).
"""

from __future__ import annotations

import contextlib
import json
import os
import shutil
import sys
import time
from dataclasses import dataclass, field
from typing import Any, Callable, Iterable, Iterator, Literal, Sequence

import pyarrow as pa  # type: ignore[import-untyped]
import pyarrow.csv as pacsv  # type: ignore[import-untyped]
import pyarrow.parquet as pq  # type: ignore[import-untyped]

from pelidor._core import analysis_file
from pelidor.batch._tasks import TEMPORARY_PREFIX, catalog_one, convert_one, sha1_of

MANIFEST_PARQUET = "manifest.parquet"
MANIFEST_CSV = "manifest.csv"
EXTENSIONS = {"mzml": ".mzML", "mgf": ".mgf", "parquet": ".parquet"}
# A task is run again this often when its worker dies under it (a failing analysis is not an
# error of the task, so retries never repeat a deterministic failure).
RETRIES = 2
# Statuses of a manifest entry; the first two mean the output is there and current.
CONVERTED, UNCHANGED, FAILED, MISSING = "converted", "unchanged", "failed", "missing"

MANIFEST_SCHEMA = pa.schema(
    [
        ("input", pa.string()),
        ("output", pa.string()),
        ("status", pa.string()),
        ("spectra", pa.int64()),
        ("sha1", pa.string()),
        ("seconds", pa.float64()),
        ("error", pa.string()),
        ("input_size", pa.int64()),
        ("input_mtime_ns", pa.int64()),
        ("options", pa.string()),
    ]
)


@dataclass
class BatchResult:
    """The manifest entries of a run (one per input) and the exit status they give:
    0 every input converted or unchanged, 1 some failed (see :attr:`failed`), 2 nothing ran."""

    entries: list[dict[str, Any]] = field(default_factory=list)
    exit_status: int = 2

    @property
    def failed(self) -> list[dict[str, Any]]:
        return [e for e in self.entries if e["status"] in (FAILED, MISSING)]

    @property
    def converted(self) -> list[dict[str, Any]]:
        return [e for e in self.entries if e["status"] == CONVERTED]


# Finding analyses --------------------------------------------------------------------------------


def find_analyses(roots: Iterable[str | os.PathLike[str]]) -> tuple[list[tuple[str, str]], list[str]]:
    """Every analysis directory (one holding ``analysis.zel``, named in any letter case, as the
    reader opens it) at or under each root, sorted, as
    ``(root, path)`` pairs; and the roots that are no directory. Symbolic links to directories are not
    followed, so a link loop cannot trap the walk."""
    found: list[tuple[str, str]] = []
    missing: list[str] = []
    seen: set[str] = set()
    for root in [os.fspath(r) for r in roots]:
        if not os.path.isdir(root):
            missing.append(root)
            continue
        for directory, subdirectories, _files in os.walk(root):
            subdirectories.sort()
            if analysis_file(directory) is not None:
                real = os.path.realpath(directory)
                if real not in seen:
                    seen.add(real)
                    found.append((root, directory))
                subdirectories.clear()  # an analysis directory holds no further analyses
    return found, missing


def read_list_file(path: str | os.PathLike[str]) -> list[str]:
    """Paths from a list file, one a line; blank lines and lines starting with # are skipped."""
    with open(path, encoding="utf-8") as stream:
        return [line.strip() for line in stream if line.strip() and not line.lstrip().startswith("#")]


def _stem(path: str) -> str:
    name = os.path.basename(os.path.normpath(path))
    return name[:-2] if name.lower().endswith(".d") and len(name) > 2 else name


def _output_for(root: str, path: str, out: str, extension: str) -> str:
    """``<out>/<path relative to its root, without .d><extension>``: the same name as
    ``pelidor convert`` gives in a folder, with the root's subfolders kept so that analyses of
    the same name in different folders do not overwrite each other."""
    if os.path.normpath(root) == os.path.normpath(path):
        relative_parent = ""
    else:
        relative_parent = os.path.dirname(os.path.relpath(path, root))
    return os.path.join(out, relative_parent, _stem(path) + extension)


# Manifest -----------------------------------------------------------------------------------------


def read_manifest(out: str | os.PathLike[str]) -> list[dict[str, Any]]:
    """The entries of the manifest in ``out`` (empty when there is none)."""
    path = os.path.join(os.fspath(out), MANIFEST_PARQUET)
    if not os.path.isfile(path):
        return []
    rows: list[dict[str, Any]] = pq.read_table(path).to_pylist()
    return rows


def _write_manifest(out: str, entries: list[dict[str, Any]]) -> None:
    table = pa.Table.from_pylist(entries, schema=MANIFEST_SCHEMA)
    parquet, csv = os.path.join(out, MANIFEST_PARQUET), os.path.join(out, MANIFEST_CSV)
    pq.write_table(table, parquet + ".part", compression="zstd")
    pacsv.write_csv(table, csv + ".part")
    os.replace(parquet + ".part", parquet)
    os.replace(csv + ".part", csv)


def _signature(path: str) -> tuple[int, int]:
    found = analysis_file(path)
    if found is None:
        raise FileNotFoundError(f"{path} holds no analysis")
    status = os.stat(found)
    return status.st_size, status.st_mtime_ns


def _is_current(previous: dict[str, Any] | None, entry: dict[str, Any]) -> bool:
    """Whether the earlier entry's output can be kept: same input file (size and modification
    time), same options, and the output still has the checksum recorded."""
    if previous is None or previous["status"] not in (CONVERTED, UNCHANGED):
        return False
    same = all(previous[k] == entry[k] for k in ("output", "input_size", "input_mtime_ns", "options"))
    if not same or not os.path.exists(entry["output"]):
        return False
    try:
        return bool(sha1_of(entry["output"]) == previous["sha1"])
    except OSError:
        return False


def _remove_temporaries(out: str) -> None:
    """Removes what killed tasks left under their temporary names."""
    for directory, subdirectories, _files in os.walk(out):
        for name in list(subdirectories):
            if name.startswith(TEMPORARY_PREFIX):
                shutil.rmtree(os.path.join(directory, name), ignore_errors=True)
                subdirectories.remove(name)


# Running on the cluster ------------------------------------------------------------------------


@contextlib.contextmanager
def _client(scheduler: Any) -> Iterator[Any]:
    """A client of the scheduler given (an address or a Client), else of a LocalCluster with one
    single-threaded worker process per core, closed on leaving."""
    from distributed import Client, LocalCluster

    if isinstance(scheduler, Client):
        yield scheduler
        return
    if scheduler:
        with Client(scheduler) as client:  # type: ignore[no-untyped-call]
            yield client
        return
    cluster = LocalCluster(  # type: ignore[no-untyped-call]
        n_workers=os.cpu_count() or 1, threads_per_worker=1, processes=True, dashboard_address=None
    )
    with cluster, Client(cluster) as client:  # type: ignore[no-untyped-call]
        yield client


def _run(
    client: Any, work: list[tuple[Callable[..., dict[str, Any]], tuple[Any, ...]]], progress: bool | None
) -> list[dict[str, Any]]:
    """Submits one task per item and gathers the results in submission order."""
    from distributed import as_completed

    futures = [client.submit(function, *args, pure=False, retries=RETRIES) for function, args in work]
    position = {future.key: i for i, future in enumerate(futures)}
    results: list[dict[str, Any] | None] = [None] * len(futures)
    show = sys.stderr.isatty() if progress is None else progress
    started = time.monotonic()
    for done, future in enumerate(as_completed(futures), start=1):  # type: ignore[no-untyped-call]
        index = position[future.key]
        try:
            results[index] = future.result()
        except Exception as error:  # noqa: BLE001 - a task that failed beyond its retries
            function, args = work[index]
            results[index] = {"input": args[0], "status": FAILED, "error": f"{type(error).__name__}: {error}"}
        if show:
            elapsed = time.monotonic() - started
            print(f"\r{done}/{len(futures)} analyses, {elapsed:.0f} s", end="", file=sys.stderr, flush=True)
    if show and futures:
        print(file=sys.stderr)
    return [r for r in results if r is not None]


def convert(
    roots: Sequence[str | os.PathLike[str]],
    out: str | os.PathLike[str],
    *,
    format: Literal["mzml", "mgf", "parquet"] = "mzml",  # noqa: A002 - the command line's name
    list_file: str | os.PathLike[str] | None = None,
    indexed: bool = True,
    zlib: bool = False,
    data: Literal["line", "profile"] | None = None,
    ms_level: int | None = None,
    gzip: bool = False,
    parameters: bool = False,
    scheduler: Any = None,
    progress: bool | None = None,
) -> BatchResult:
    """Convert every analysis under ``roots`` (and those a ``list_file`` names) into ``out``, one
    Dask task per analysis, and write ``manifest.parquet`` and ``manifest.csv`` there.

    ``out`` is a folder that receives a file per analysis named with the format's extension, so
    a name of a file format (``.mzML``, ``.mgf``, ``.gz``) is refused rather than made a folder.
    Options are those of :func:`pelidor.convert` (indexed mzML with uncompressed arrays by
    default); for Parquet ``data`` chooses the kind of the
    peaks table (line by default) and ``indexed``, ``zlib`` and ``gzip`` do not apply;
    ``parameters`` applies to mzML only.
    ``scheduler`` is a scheduler address or a ``distributed.Client``; by default a LocalCluster
    runs for the call. An input whose output, input file and options are unchanged since the last
    run (by the manifest and the output's SHA-1) is not converted again. ``progress`` shows a
    progress line on stderr (default: when stderr is a terminal).
    """
    if format not in EXTENSIONS:
        raise ValueError(f"format is mzml, mgf or parquet, not {format!r}")
    if data not in (None, "line", "profile"):
        raise ValueError(f"data is 'line', 'profile' or None, not {data!r}")
    if format == "parquet" and (gzip or zlib):
        raise ValueError("gzip and zlib apply to mzml and mgf only")
    if format != "mzml" and (zlib or not indexed):
        raise ValueError("zlib and indexed apply to mzml only")
    if os.fspath(out).lower().rstrip("/\\").endswith((".mzml", ".mgf", ".gz")):
        name = os.fspath(out)
        raise ValueError(f"out is the folder the files go into, not a file: give a folder name such as "
                         f"{os.path.splitext(name.rstrip('/' + os.sep))[0] or 'converted'}/ (files are named <analysis>{EXTENSIONS[format]})")
    if parameters and format != "mzml":
        raise ValueError("parameters applies to mzml only")
    if ms_level is not None and int(ms_level) < (2 if format == "mgf" else 1):
        raise ValueError(f"ms_level {ms_level} leaves nothing to write in {format}")
    out = os.path.abspath(os.fspath(out))
    options: dict[str, Any] = {"format": format, "data": data, "ms_level": ms_level}
    if format == "mzml":
        options.update(indexed=indexed, zlib=zlib, gzip=gzip)
    elif format == "mgf":
        options.update(gzip=gzip)
    # Named only when asked for, so that the options of earlier runs' manifests still match.
    if parameters:
        options["parameters"] = True
    options_text = json.dumps(options, sort_keys=True)
    extension = EXTENSIONS[format] + (".gz" if gzip else "")

    found, missing = find_analyses(roots)
    if list_file is not None:
        for line in read_list_file(list_file):
            if analysis_file(line) is not None:
                found.append((os.path.dirname(os.path.normpath(line)) or ".", line))
            else:
                missing.append(line)
    if not found and not missing:
        return BatchResult([], 2)
    os.makedirs(out, exist_ok=True)
    previous = {e["input"]: e for e in read_manifest(out)}

    entries: list[dict[str, Any]] = []
    for path in missing:
        entries.append(_entry(os.path.abspath(path), "", MISSING, error="no analysis at this path", options=options_text))
    claimed: dict[str, str] = {}
    pending: list[dict[str, Any]] = []
    for root, path in found:
        source = os.path.abspath(path)
        output = _output_for(os.path.abspath(root), source, out, extension)
        if output in claimed:
            entries.append(_entry(source, output, FAILED, error=f"same output name as {claimed[output]}", options=options_text))
            continue
        claimed[output] = source
        try:
            size, mtime = _signature(source)
        except OSError as error:
            entries.append(_entry(source, output, MISSING, error=str(error), options=options_text))
            continue
        entry = _entry(source, output, "", options=options_text, input_size=size, input_mtime_ns=mtime)
        old = previous.get(source)
        if _is_current(old, entry):
            assert old is not None
            entry.update(status=UNCHANGED, spectra=old["spectra"], sha1=old["sha1"], seconds=0.0)
            entries.append(entry)
        else:
            pending.append(entry)

    if pending:
        task_options = {k: v for k, v in options.items()}
        with _client(scheduler) as client:
            results = _run(client, [(convert_one, (e["input"], e["output"], task_options)) for e in pending], progress)
        for entry, result in zip(pending, results):
            entry.update(
                status=result["status"],
                spectra=result.get("spectra", 0),
                sha1=result.get("sha1", ""),
                seconds=result.get("seconds", 0.0),
                error=result.get("error", ""),
            )
            entries.append(entry)
    _remove_temporaries(out)
    entries.sort(key=lambda e: e["input"])
    _write_manifest(out, entries)
    failed = any(e["status"] in (FAILED, MISSING) for e in entries)
    anything_done = any(e["status"] in (CONVERTED, UNCHANGED) for e in entries)
    return BatchResult(entries, 1 if failed and anything_done else (2 if failed else 0))


def _entry(
    source: str,
    output: str,
    status: str,
    *,
    error: str = "",
    options: str = "",
    input_size: int = -1,
    input_mtime_ns: int = -1,
) -> dict[str, Any]:
    return {
        "input": source,
        "output": output,
        "status": status,
        "spectra": 0,
        "sha1": "",
        "seconds": 0.0,
        "error": error,
        "input_size": input_size,
        "input_mtime_ns": input_mtime_ns,
        "options": options,
    }


# Catalog -----------------------------------------------------------------------------------------

ANALYSES_SCHEMA = pa.schema(
    [
        ("analysis", pa.string()),
        ("path", pa.string()),
        ("name", pa.string()),
        ("operator", pa.string()),
        ("sample", pa.string()),
        ("method", pa.string()),
        ("acquired", pa.string()),
        ("spectra", pa.int64()),
        ("verify", pa.string()),
        ("status", pa.string()),
        ("error", pa.string()),
        ("seconds", pa.float64()),
    ]
)


def _partition_keys(paths: list[str]) -> list[str]:
    """A partition value per analysis: its name without .d, made safe for a folder name, with
    -2, -3 ... added to repeated names in path order."""
    keys: list[str] = []
    used: dict[str, int] = {}
    for path in paths:
        base = "".join(c if c.isalnum() or c in "-_." else "_" for c in _stem(path)) or "analysis"
        count = used.get(base, 0) + 1
        used[base] = count
        keys.append(base if count == 1 else f"{base}-{count}")
    return keys


def catalog(
    roots: Sequence[str | os.PathLike[str]],
    out: str | os.PathLike[str],
    *,
    list_file: str | os.PathLike[str] | None = None,
    kind: Literal["line", "profile"] = "line",
    scheduler: Any = None,
    progress: bool | None = None,
) -> BatchResult:
    """Build a catalog of every spectrum under ``roots`` in the folder ``out``:

    ``spectra/analysis=<key>/part-0.parquet``, a Parquet dataset partitioned by analysis (hive
    style) with the columns of :mod:`pelidor.parquet`'s spectra table (``kind`` sets which
    arrays ``points``, ``tic`` and the base peak are taken over), and ``analyses.parquet``: one
    row per analysis with its key, path, name, operator, sample, method, acquisition time,
    spectrum count, verify result, status and error. Read it with
    ``pyarrow.dataset.dataset(out + "/spectra", partitioning="hive")`` or DuckDB's
    ``read_parquet('.../spectra/*/*.parquet', hive_partitioning = true)``.
    """
    out = os.path.abspath(os.fspath(out))
    found, missing = find_analyses(roots)
    paths = [os.path.abspath(p) for _root, p in found]
    if list_file is not None:
        for line in read_list_file(list_file):
            (paths if analysis_file(line) is not None else missing).append(os.path.abspath(line))
    if not paths and not missing:
        return BatchResult([], 2)
    spectra_folder = os.path.join(out, "spectra")
    os.makedirs(spectra_folder, exist_ok=True)
    keys = _partition_keys(paths)
    rows: list[dict[str, Any]] = []
    if paths:
        with _client(scheduler) as client:
            rows = _run(client, [(catalog_one, (p, k, spectra_folder, kind)) for p, k in zip(paths, keys)], progress)
    for path in missing:
        rows.append({"analysis": None, "path": os.path.abspath(path), "name": _stem(path), "spectra": 0,
                     "verify": "unreadable", "status": MISSING, "error": "no analysis at this path", "seconds": 0.0})
    # Partitions of analyses no longer under the roots, or that failed this time, would be read
    # as part of the catalog although the analyses table does not list them as cataloged.
    wanted = {f"analysis={r['analysis']}" for r in rows if r["status"] == "cataloged"}
    for name in os.listdir(spectra_folder):
        if name not in wanted:
            shutil.rmtree(os.path.join(spectra_folder, name), ignore_errors=True)
    table = pa.Table.from_pylist([{k: r.get(k) for k in ANALYSES_SCHEMA.names} for r in rows], schema=ANALYSES_SCHEMA)
    partial = os.path.join(out, "analyses.parquet.part")
    pq.write_table(table, partial, compression="zstd")
    os.replace(partial, os.path.join(out, "analyses.parquet"))
    failed = any(r["status"] != "cataloged" for r in rows)
    anything_done = any(r["status"] == "cataloged" for r in rows)
    return BatchResult(rows, 1 if failed and anything_done else (2 if failed else 0))


__all__ = ["BatchResult", "catalog", "convert", "find_analyses", "read_manifest"]
