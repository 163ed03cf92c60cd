"""Batch conversion and the catalog on a real Dask LocalCluster of two worker processes."""

from __future__ import annotations

import collections
import json
import os
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path
from typing import Any, Iterator

import pytest

pa = pytest.importorskip("pyarrow")
pq = pytest.importorskip("pyarrow.parquet")
distributed = pytest.importorskip("distributed")
duckdb = pytest.importorskip("duckdb")

import pelidor  # noqa: E402
from pelidor import batch  # noqa: E402
from pelidor.batch.__main__ import main as batch_main  # noqa: E402

from conftest import GOLDEN, GOLDEN_NAMES  # noqa: E402

# zelgen layouts the archive is made of: every reader path an old or new acquisition takes.
LAYOUTS = [
    [],
    ["--summary-format", "1"],
    ["--summary-format", "2"],
    ["--summary-format", "3"],
    ["--profile", "zerorun"],
    ["--profile", "mixed"],
    ["--profile", "none"],
    ["--precursors", "short"],
    ["--precursors", "long"],
    ["--items", "fallback"],
    ["--summaries", "old", "--summary-collection"],
    ["--summary-collection"],
    ["--directory-version", "2.1"],
    ["--vartab-version", "1.0"],
    ["--module-kind", "none"],
    ["--compress", "off"],
    ["--records", "oldest"],
    ["--sessions", "3"],
    ["--ms-levels", "1"],
    ["--ms-levels", "2"],
]
TIMEOUT = 240


def _zelgen(zelgen: str, directory: Path, *options: str) -> None:
    subprocess.run([zelgen, "--quiet", *options, str(directory)], check=True, timeout=60)


@pytest.fixture(scope="module")
def archive(zelgen: str, tmp_path_factory: pytest.TempPathFactory) -> dict[str, Any]:
    """20 small analyses of various layouts in nested folders, one damaged, and a list file
    that also names a path holding nothing."""
    root = tmp_path_factory.mktemp("archive")
    good = []
    for number, layout in enumerate(LAYOUTS):
        directory = root / f"year{number % 3}" / f"run{number:02d}.d"
        _zelgen(zelgen, directory, "-n", "24", "--points", "60", "--seed", str(number + 1), *layout)
        good.append(directory)
    damaged = root / "year0" / "damaged.d"
    _zelgen(zelgen, damaged, "-n", "24", "--points", "60")
    with open(damaged / "analysis.zel", "r+b") as stream:
        stream.write(b"\0" * 64)
    missing = root / "gone.d"
    listing = root / "list.txt"
    listing.write_text(f"# analyses taken from the list\n{missing}\n", encoding="utf-8")
    return {"root": root, "good": good, "damaged": damaged, "missing": missing, "list": listing}


@pytest.fixture(scope="module")
def client() -> Iterator[Any]:
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None
    ) as cluster, distributed.Client(cluster) as connected:
        yield connected


def _by_input(result: batch.BatchResult) -> dict[str, dict[str, Any]]:
    return {entry["input"]: entry for entry in result.entries}


def _leftovers(folder: Path) -> list[Path]:
    return [p for p in folder.rglob("*") if p.name.startswith(".") or p.name.endswith(".part")]


@pytest.mark.parametrize(
    "fmt, options",
    [("mzml", {"indexed": True}), ("mzml", {"parameters": True}), ("mgf", {}), ("parquet", {"data": "profile"})],
)
def test_batch_output_equals_single_conversion_and_failures_are_reported(
    archive: dict[str, Any], client: Any, tmp_path: Path, fmt: str, options: dict[str, Any]
) -> None:
    out = tmp_path / "out"
    result = batch.convert([archive["root"]], out, format=fmt, list_file=archive["list"], scheduler=client,
                           progress=False, **options)
    entries = _by_input(result)
    assert result.exit_status == 1
    assert len(result.entries) == len(archive["good"]) + 2
    assert entries[str(archive["missing"])]["status"] == "missing"
    assert entries[str(archive["damaged"])]["status"] == "failed"
    assert entries[str(archive["damaged"])]["error"]

    for directory in archive["good"]:
        entry = entries[str(directory)]
        assert entry["status"] == "converted", entry["error"]
        output = Path(entry["output"])
        assert output.parent.name == directory.parent.name  # the archive's folders are kept
        (tmp_path / "alone").mkdir(exist_ok=True)
        alone = tmp_path / "alone" / output.name
        if fmt == "parquet":
            pelidor.to_parquet(directory, alone, kind=options["data"])
            for name in ("spectra.parquet", "peaks.parquet"):
                assert pq.read_table(output / name).equals(pq.read_table(alone / name))
        else:
            (written,) = pelidor.convert(directory, alone, format=fmt, **options)
            assert output.read_bytes() == alone.read_bytes()
            assert entry["spectra"] == written.spectra_written
    assert not _leftovers(out)
    assert not (out / "year0" / "damaged.mzML").exists()

    csv_rows = (out / "manifest.csv").read_text(encoding="utf-8").splitlines()
    assert len(csv_rows) == len(result.entries) + 1
    assert pq.read_table(out / "manifest.parquet").num_rows == len(result.entries)


def test_rerun_converts_only_what_changed(archive: dict[str, Any], client: Any, tmp_path: Path) -> None:
    out = tmp_path / "out"
    first = batch.convert([archive["root"]], out, format="mgf", scheduler=client, progress=False)
    assert len(first.converted) == len(archive["good"])

    again = batch.convert([archive["root"]], out, format="mgf", scheduler=client, progress=False)
    statuses = collections.Counter(e["status"] for e in again.entries)
    assert statuses == {"unchanged": len(archive["good"]), "failed": 1}

    touched, tampered = archive["good"][3], archive["good"][7]
    os.utime(touched / "analysis.zel")
    tampered_output = Path(_by_input(first)[str(tampered)]["output"])
    tampered_output.write_bytes(tampered_output.read_bytes() + b"\n")
    third = batch.convert([archive["root"]], out, format="mgf", scheduler=client, progress=False)
    assert sorted(e["input"] for e in third.converted) == sorted([str(touched), str(tampered)])
    alone = tmp_path / "alone.mgf"
    pelidor.convert(tampered, alone, format="mgf")
    assert tampered_output.read_bytes() == alone.read_bytes()

    # Other options are another output: nothing is taken over from the earlier run.
    fourth = batch.convert([archive["root"]], out, format="mgf", ms_level=2, scheduler=client, progress=False)
    assert len(fourth.converted) == len(archive["good"])


def test_killed_worker_leaves_every_analysis_converted_once(
    zelgen: str, client: Any, tmp_path: Path
) -> None:
    root = tmp_path / "archive"
    count = 16
    for number in range(count):
        _zelgen(zelgen, root / f"big{number:02d}.d", "-n", "60", "--points", "4000", "--seed", str(number + 1))
    out = tmp_path / "out"
    outcome: dict[str, Any] = {}

    def run() -> None:
        outcome["result"] = batch.convert([root], out, format="mzml", data="profile", zlib=False,
                                          scheduler=client, progress=False)

    worker_pids = list(client.run(os.getpid).values())
    runner = threading.Thread(target=run, daemon=True)
    runner.start()
    deadline = time.monotonic() + TIMEOUT
    while not list(out.glob("*.mzML")) and time.monotonic() < deadline and runner.is_alive():
        time.sleep(0.05)
    done_at_kill = len(list(out.glob("*.mzML")))
    os.kill(worker_pids[0], signal.SIGKILL)
    runner.join(TIMEOUT)
    assert not runner.is_alive(), "the batch did not finish after a worker was killed"
    assert 0 < done_at_kill < count, "the kill did not land in the middle of the run"

    result: batch.BatchResult = outcome["result"]
    assert result.exit_status == 0, result.failed
    assert sorted(e["input"] for e in result.entries) == sorted(str(p) for p in root.iterdir())
    assert sorted(p.name for p in out.iterdir()) == sorted(
        [f"big{n:02d}.mzML" for n in range(count)] + ["manifest.csv", "manifest.parquet"]
    )
    assert not _leftovers(out)
    sample = root / "big05.d"
    alone = tmp_path / "alone.mzML"
    pelidor.convert(sample, alone, data="profile", zlib=False)
    assert (out / "big05.mzML").read_bytes() == alone.read_bytes()
    client.wait_for_workers(2, timeout=TIMEOUT)


def _golden_counts() -> dict[str, collections.Counter[int]]:
    counts = {}
    for name in GOLDEN_NAMES:
        dump = json.loads((GOLDEN / f"{name}.expected.json").read_text(encoding="utf-8"))
        counts[name] = collections.Counter(s["msms_level"] + 1 for s in dump["spectra"])
    return counts


def test_catalog_counts_match_the_dumps_and_answers_precursor_queries(
    archive: dict[str, Any], client: Any, tmp_path: Path
) -> None:
    out = tmp_path / "catalog"
    golden = [GOLDEN / name for name in GOLDEN_NAMES]
    listing = tmp_path / "list.txt"
    listing.write_text("\n".join(str(p) for p in golden) + "\n", encoding="utf-8")
    result = batch.catalog([archive["root"]], out, list_file=listing, scheduler=client, progress=False)
    assert result.exit_status == 1  # the damaged analysis
    analyses = pq.read_table(out / "analyses.parquet").to_pylist()
    by_path = {row["path"]: row for row in analyses}
    assert by_path[str(archive["damaged"])]["status"] == "failed"
    assert by_path[str(archive["damaged"])]["verify"] != "clean"
    assert all(by_path[str(p)]["verify"] == "clean" for p in archive["good"])
    # An analysis without its method record is cataloged with the method left empty.
    assert by_path[str(GOLDEN / "nomethod.d")]["status"] == "cataloged"
    assert by_path[str(GOLDEN / "nomethod.d")]["method"] is None

    key_of = {row["path"]: row["analysis"] for row in analyses}
    spectra_glob = str(out / "spectra" / "*" / "*.parquet")
    rows = duckdb.sql(
        f"SELECT analysis, ms_level, count(*) FROM read_parquet('{spectra_glob}', hive_partitioning = true) "
        "GROUP BY ALL"
    ).fetchall()
    counted: dict[str, collections.Counter[int]] = collections.defaultdict(collections.Counter)
    for key, level, number in rows:
        counted[key][level] = number
    for name, expected in _golden_counts().items():
        assert counted[key_of[str(GOLDEN / name)]] == expected, name

    dataset = pa.dataset.dataset(out / "spectra", partitioning="hive")
    assert dataset.count_rows() == sum(row["spectra"] for row in analyses)
    assert sorted(p.name for p in (out / "spectra").iterdir()) == sorted(
        f"analysis={row['analysis']}" for row in analyses if row["status"] == "cataloged"
    )

    # Precursor m/z window: checked against the precursors the reader gives spectrum by spectrum.
    precursors = {}
    for path in [*archive["good"], *golden]:
        with pelidor.open(path) as analysis:
            for spectrum in analysis:
                precursors[(key_of[str(path)], spectrum.index)] = spectrum.precursors.tolist()
    every_mz = sorted(mz for values in precursors.values() for mz in values)
    low, high = every_mz[len(every_mz) // 3], every_mz[2 * len(every_mz) // 3]
    found = duckdb.sql(
        f"SELECT analysis, index FROM read_parquet('{spectra_glob}', hive_partitioning = true) "
        f"WHERE len(list_filter(precursor_mz, lambda x: x BETWEEN {low} AND {high})) > 0"
    ).fetchall()
    expected_hits = {key for key, values in precursors.items() if any(low <= mz <= high for mz in values)}
    assert 0 < len(expected_hits) < len(precursors)
    assert expected_hits and set(found) == expected_hits


def test_command_line_exit_statuses(archive: dict[str, Any], client: Any, tmp_path: Path, capsys: Any) -> None:
    address = client.scheduler.address
    good = archive["good"][0]
    # Without --scheduler the command starts a LocalCluster of its own.
    run = subprocess.run([sys.executable, "-m", "pelidor.batch", "convert", str(good), "-o", str(tmp_path / "a")],
                         capture_output=True, text=True, timeout=TIMEOUT)
    assert run.returncode == 0, run.stderr
    assert "1 of 1 analyses done, 0 failed" in run.stdout
    assert (tmp_path / "a" / "run00.mzML").is_file()
    assert batch_main(["convert", str(good), str(archive["damaged"]), "-o", str(tmp_path / "b"),
                       "--format", "parquet", "--scheduler", address]) == 1
    assert "damaged.d: failed" in capsys.readouterr().err
    assert batch_main(["convert", str(tmp_path / "nothing"), "-o", str(tmp_path / "c"), "--scheduler", address]) == 2
    # Options that do not apply to the format are refused before anything runs.
    assert batch_main(["convert", str(good), "-o", str(tmp_path / "d"), "--format", "parquet", "--gzip"]) == 2
    assert not (tmp_path / "d").exists()


def test_analyses_are_found_as_the_reader_opens_them(zelgen: str, client: Any, tmp_path: Path) -> None:
    root = tmp_path / "root"
    _zelgen(zelgen, root / "lower.d", "-n", "3", "--points", "20")
    _zelgen(zelgen, root / "upper.d", "-n", "3", "--points", "20")
    (root / "upper.d" / "analysis.zel").rename(root / "upper.d" / "ANALYSIS.ZEL")
    (root / "folder.d" / "analysis.zel").mkdir(parents=True)  # a directory is no analysis file
    (root / "notes").mkdir()
    (root / "notes" / "analysis.zel.txt").write_text("not an analysis", encoding="utf-8")

    found, missing = batch.find_analyses([root])
    assert [Path(path).name for _root, path in found] == ["lower.d", "upper.d"] and missing == []

    result = batch.convert([root], tmp_path / "out", format="mgf", scheduler=client, progress=False)
    assert sorted(Path(e["input"]).name for e in result.converted) == ["lower.d", "upper.d"]
    assert result.exit_status == 0
