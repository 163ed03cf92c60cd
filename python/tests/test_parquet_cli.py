"""``pelidor convert --format parquet``: the C++ command line hands the work to this package's
writer. Its tables against :func:`pelidor.to_parquet`, the output names against those of mzML,
failures, and a Python without the package. Needs the command line's path in PELIDOR_CLI."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path
from typing import Callable

import pytest

pq = pytest.importorskip("pyarrow.parquet")

import pelidor  # noqa: E402
from pelidor import parquet  # noqa: E402


@pytest.fixture(scope="module")
def cli() -> str:
    path = os.environ.get("PELIDOR_CLI")
    if not path:
        pytest.skip("PELIDOR_CLI does not name the pelidor command line")
    if not Path(path).is_file():
        raise RuntimeError(f"PELIDOR_CLI names no file: {path}")
    return path


def convert(cli: str, *args: str | Path, python: str | None = sys.executable) -> subprocess.CompletedProcess[str]:
    env = dict(os.environ)
    env.pop("PELIDOR_PYTHON", None)
    if python is not None:
        env["PELIDOR_PYTHON"] = python
    return subprocess.run([cli, "convert", *map(str, args)], capture_output=True, text=True, env=env, timeout=300)


def assert_same_output(written: Path, expected: Path) -> None:
    for name in (parquet.SPECTRA_FILE, parquet.PEAKS_FILE):
        table, reference = pq.read_table(written / name), pq.read_table(expected / name)
        assert table.equals(reference, check_metadata=True), name
        assert parquet.read_metadata(written / name) == parquet.read_metadata(expected / name)


@pytest.mark.parametrize(
    "options, kind, ms_level", [([], "line", None), (["--profile", "--ms-level", "2"], "profile", 2)]
)
def test_tables_equal_those_of_to_parquet(
    cli: str, make_analysis: Callable[..., Path], tmp_path: Path, options: list[str], kind: str, ms_level: int | None
) -> None:
    first = make_analysis("-n", "14", "--points", "60", "--profile", "mixed", name="first.d")
    second = make_analysis("-n", "9", "--points", "30", "--seed", "5", name="Second.D")
    expected = {}
    for source in (first, second):
        expected[source] = tmp_path / "expected" / source.name
        pelidor.to_parquet(source, expected[source], kind=kind, ms_level=ms_level)  # type: ignore[arg-type]

    one = convert(cli, "--format", "parquet", first, "-o", tmp_path / "one", *options)
    assert one.returncode == 0, one.stderr
    assert_same_output(tmp_path / "one", expected[first])

    several = convert(cli, "--format=parquet", first, second, "-o", tmp_path / "several", *options)
    assert several.returncode == 0, several.stderr
    assert sorted(p.name for p in (tmp_path / "several").iterdir()) == ["Second.parquet", "first.parquet"]
    assert_same_output(tmp_path / "several" / "first.parquet", expected[first])
    assert_same_output(tmp_path / "several" / "Second.parquet", expected[second])
    assert "first.d" in several.stdout and "Second.D" in several.stdout


def made_outputs(root: Path) -> list[str]:
    """What a conversion made under ``root``: mzML files and Parquet output directories, by their
    paths under ``root`` without the extension."""
    tables = (parquet.SPECTRA_FILE, parquet.PEAKS_FILE)
    found = [
        p
        for p in root.rglob("*")
        if (p / parquet.SPECTRA_FILE).is_file() or (p.is_file() and p.suffix != ".txt" and p.name not in tables)
    ]
    return sorted(str(p.relative_to(root)).removesuffix(".mzML").removesuffix(".parquet") for p in found)


def test_outputs_are_named_as_for_mzml(cli: str, make_analysis: Callable[..., Path], tmp_path: Path) -> None:
    first = make_analysis("-n", "3", "--points", "10", name="a.d")
    second = make_analysis("-n", "3", "--points", "10", name="b")
    cases = [
        ([first, second], "folder"),  # several: a folder
        ([first], f"slash{os.sep}"),  # ending in a separator: a folder
        ([first], "existing"),  # an existing directory with other files: a folder
        ([first], "exact"),  # otherwise the name given
    ]
    for inputs, output in cases:
        made = {}
        for fmt in ("mzml", "parquet"):
            root = tmp_path / fmt / output.rstrip(os.sep)
            if output == "existing":
                root.mkdir(parents=True)
                (root / "keep.txt").write_text("mine")
            target = str(root) + (os.sep if output.endswith(os.sep) else "")
            result = convert(cli, "--format", fmt, *inputs, "-o", target)
            assert result.returncode == 0, result.stderr
            made[fmt] = made_outputs(root.parent)
        assert made["parquet"] == made["mzml"], output
        # Running again replaces the earlier Parquet output, and only that.
        assert convert(cli, "--format", "parquet", *inputs, "-o", target).returncode == 0
        assert made_outputs(root.parent) == made["parquet"], output
    assert (tmp_path / "parquet" / "existing" / "keep.txt").read_text() == "mine"
    assert (tmp_path / "parquet" / "exact" / parquet.PEAKS_FILE).is_file()

    refused = convert(cli, "--format", "parquet", first, first.parent / "x" / "a.d", "-o", tmp_path / "dup")
    assert refused.returncode == 64 and "a.parquet" in refused.stderr
    assert not (tmp_path / "dup").exists()


def test_a_missing_analysis_fails_and_the_others_are_written(
    cli: str, make_analysis: Callable[..., Path], tmp_path: Path
) -> None:
    source = make_analysis("-n", "4", "--points", "20", name="good.d")
    result = convert(cli, "--format", "parquet", tmp_path / "missing.d", source, "-o", tmp_path / "out")
    assert result.returncode == 1
    assert "missing.d" in result.stderr and "Traceback" not in result.stderr
    assert (tmp_path / "out" / "good.parquet" / parquet.PEAKS_FILE).is_file()
    assert not (tmp_path / "out" / "missing.parquet").exists()


def test_without_the_package_says_how_to_install_it(
    cli: str, make_analysis: Callable[..., Path], tmp_path: Path
) -> None:
    source = make_analysis("-n", "2", "--points", "10")
    # A fresh environment of the same Python, which has nothing installed.
    bare = tmp_path / "bare"
    subprocess.run([sys.executable, "-m", "venv", "--without-pip", str(bare)], check=True)
    bare_python = bare / ("Scripts/python.exe" if os.name == "nt" else "bin/python")
    for python in (str(bare_python), str(tmp_path / "no-such-python")):
        result = convert(cli, "--format", "parquet", source, "-o", tmp_path / "out", python=python)
        assert result.returncode == 2, result.stderr
        lines = result.stderr.splitlines()
        assert len(lines) == 1 and "pip install" in lines[0] and "PELIDOR_PYTHON" in lines[0], result.stderr
        assert python in lines[0]
    assert not (tmp_path / "out").exists()
