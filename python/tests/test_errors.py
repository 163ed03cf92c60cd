"""Failures: a missing analysis, a damaged one, a closed analysis used again, bad arguments; and
verify's three verdicts."""

from __future__ import annotations

import os
import subprocess
from pathlib import Path
from typing import Callable

import pytest

import pelidor
from conftest import GOLDEN


def flip_byte(path: Path, offset: int) -> None:
    with open(path, "r+b") as file:
        file.seek(offset)
        byte = file.read(1)[0]
        file.seek(offset)
        file.write(bytes([byte ^ 0x5A]))


def test_missing_analysis_is_no_analysis_error(tmp_path: Path) -> None:
    missing = tmp_path / "missing.d"
    with pytest.raises(pelidor.NoAnalysisError) as caught:
        pelidor.open(missing)
    assert str(caught.value) == f"The analysis {missing} does not exist."
    assert caught.value.kind == 0 and caught.value.path == str(missing)
    assert isinstance(caught.value, pelidor.PelidorError)


def _plain_file(tmp_path: Path) -> Path:
    path = tmp_path / "notes.txt"
    path.write_text("not an analysis", encoding="utf-8")
    return path


def _empty_folder(tmp_path: Path) -> Path:
    path = tmp_path / "empty.d"
    path.mkdir()
    return path


def _analysis_below(tmp_path: Path) -> Path:
    (tmp_path / "batch" / "day1" / "run.d").mkdir(parents=True)
    (tmp_path / "batch" / "day1" / "run.d" / "analysis.zel").write_bytes(b"x")
    return tmp_path / "batch"


@pytest.mark.parametrize(
    ("make", "expected"),
    [
        (_plain_file, "{path} is a file, not an analysis directory (a directory holding analysis.zel)."),
        (_empty_folder, "The directory {path} holds no analysis.zel, neither directly nor in a folder below it."),
        (
            _analysis_below,
            "The directory {path} holds no analysis.zel itself; {path}{sep}day1{sep}run.d does, and may be the "
            "analysis meant.",
        ),
    ],
)
def test_a_path_that_is_no_analysis_is_refused_as_the_command_line_refuses_it(
    tmp_path: Path, make: Callable[[Path], Path], expected: str
) -> None:
    path = make(tmp_path)
    with pytest.raises(pelidor.NoAnalysisError) as caught:
        pelidor.open(path)
    assert str(caught.value) == expected.format(path=path, sep=os.sep)
    assert caught.value.kind == 0 and caught.value.path == str(path)

    cli = os.environ.get("PELIDOR_CLI")
    if cli and os.path.isfile(cli):
        run = subprocess.run([cli, "info", str(path)], capture_output=True, text=True)
        assert f"pelidor info: {caught.value}" in run.stderr.splitlines()


def test_a_folder_that_may_not_be_read_is_refused_with_the_reason(tmp_path: Path) -> None:
    locked = tmp_path / "locked.d"
    locked.mkdir()
    locked.chmod(0)
    try:
        if os.access(locked, os.R_OK):
            pytest.skip("this user may read a folder without read permission (root?)")
        with pytest.raises(pelidor.NoAnalysisError) as caught:
            pelidor.open(locked)
        assert str(caught.value).startswith(f"The directory {locked} cannot be read: ")
    finally:
        locked.chmod(0o755)


def test_unreadable_file_is_corrupt_error(tmp_path: Path) -> None:
    directory = tmp_path / "header.d"
    directory.mkdir()
    (directory / "analysis.zel").write_bytes(b"\x33" * 64)
    with pytest.raises(pelidor.AnalysisCorruptError) as caught:
        pelidor.open(directory)
    assert caught.value.kind in (1, 2)
    assert str(caught.value).startswith(f"The analysis file {directory}\\analysis.zel ")

    found = pelidor.verify(directory)
    assert found.status == "unreadable" and not found
    assert found.file.endswith("analysis.zel") and found.error


def test_closed_analysis_refuses_every_read() -> None:
    analysis = pelidor.open(GOLDEN / "modern.d")
    spectrum = analysis[0]
    kept = analysis[1].mz  # arrays read before closing stay valid
    analysis.close()
    analysis.close()  # twice is harmless
    assert analysis.closed
    for use in [
        lambda: len(analysis),
        lambda: analysis[0],
        lambda: analysis.name,
        lambda: analysis.acquired,
        lambda: analysis.refresh(),
        lambda: analysis.peaks(),
        lambda: analysis.spectra_table(),
        lambda: spectrum.mz,
        lambda: spectrum.variables(),
    ]:
        with pytest.raises(pelidor.ClosedAnalysisError):
            use()
    with pytest.raises(ValueError):  # as a closed file does
        list(analysis)
    assert len(kept) > 0 and float(kept.sum()) > 0


def test_context_manager_closes_also_on_error() -> None:
    with pytest.raises(KeyError):
        with pelidor.open(GOLDEN / "modern.d") as analysis:
            raise KeyError("inside")
    assert analysis.closed


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda a: a.peaks("centroid"), ValueError),
        (lambda a: a.peaks(ms_level=0), ValueError),
        (lambda a: a.spectra_table("both"), ValueError),
        (lambda a: a[0].has("nothing"), ValueError),
    ],
)
def test_bad_arguments_are_value_errors(call: Callable[[pelidor.Analysis], object], error: type) -> None:
    with pelidor.open(GOLDEN / "modern.d") as analysis:
        with pytest.raises(error):
            call(analysis)


def test_verify_tells_clean_damaged_and_missing(make_analysis: Callable[..., Path], tmp_path: Path) -> None:
    clean = make_analysis("-n", "4", "--points", "20", "--compress", "off", name="clean.d")
    found = pelidor.verify(clean)
    assert (found.status, found.sessions, found.damage, found.spectra) == ("clean", 1, [], 4)
    assert found and found.clean and found.blocks > 0

    damaged = make_analysis("-n", "4", "--points", "20", "--compress", "off", name="damaged.d")
    zel = damaged / "analysis.zel"
    flip_byte(zel, os.path.getsize(zel) - 1)  # the file checksum
    found = pelidor.verify(damaged)
    assert found.status == "damaged" and not found
    assert found.damage == ["file checksum: does not match the sessions"]
    assert found.spectra == 4
    with pelidor.open(damaged) as analysis:  # damage the reader gets past
        assert len(analysis) == 4

    found = pelidor.verify(tmp_path / "missing.d")
    assert found.status == "unreadable" and found.error


def test_convert_reports_each_failure(tmp_path: Path) -> None:
    out = tmp_path / "out"
    with pytest.raises(pelidor.NoAnalysisError) as caught:
        pelidor.convert([GOLDEN / "modern.d", tmp_path / "missing.d"], out)
    assert "missing.d" in str(caught.value)
    assert [c.output for c in caught.value.conversions] == [str(out / "modern.mzML")]  # type: ignore[attr-defined]
    assert (out / "modern.mzML").is_file()
    with pytest.raises(ValueError, match="mzML only"):
        pelidor.convert(GOLDEN / "modern.d", tmp_path / "x.mgf", zlib=True)
