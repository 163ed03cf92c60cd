"""pelidor.convert and the batch converter take the format from the output's name, as the command
line does, and write by default what search engines read: indexed mzML with uncompressed arrays."""

from __future__ import annotations

from pathlib import Path

import pytest

import pelidor
from conftest import GOLDEN
from pelidor import batch

MODERN = GOLDEN / "modern.d"


@pytest.mark.parametrize(
    "name, start",
    [("run.mgf", b"BEGIN IONS\n"), ("run.MZML", b"<?xml"), ("run.mzML.gz", b"\x1f\x8b"), ("run.mgf.gz", b"\x1f\x8b")],
)
def test_the_name_gives_the_format_and_missing_folders_are_made(tmp_path: Path, name: str, start: bytes) -> None:
    out = tmp_path / "new" / "dir" / name
    [conversion] = pelidor.convert(MODERN, out)
    assert conversion.output == str(out)
    assert out.read_bytes().startswith(start)


def test_default_mzml_is_indexed_with_uncompressed_arrays(tmp_path: Path) -> None:
    out = tmp_path / "run.mzML"
    pelidor.convert(MODERN, out)
    text = out.read_text(encoding="utf-8")
    assert text.count("<indexedmzML") == 1 and "<indexListOffset>" in text
    assert 'name="no compression"' in text and 'name="zlib compression"' not in text
    pelidor.convert(MODERN, out, indexed=False, zlib=True)
    text = out.read_text(encoding="utf-8")
    assert "<indexedmzML" not in text and 'name="no compression"' not in text


@pytest.mark.parametrize(
    "name, options, says",
    [
        ("run.mzML", {"format": "mgf"}, "give -o .*run.mgf"),
        ("x.txt", {}, "give -o .*x.mzML"),
        ("run", {}, "format cannot be told"),
        ("run.mzML", {"gzip": True}, "run.mzML.gz"),
        ("run.parquet", {}, "to_parquet"),
    ],
)
def test_a_name_of_another_format_or_of_none_is_refused(tmp_path: Path, name: str, options: dict[str, object],
                                                        says: str) -> None:
    with pytest.raises(ValueError, match=says):
        pelidor.convert(MODERN, tmp_path / name, **options)  # type: ignore[arg-type]
    assert list(tmp_path.iterdir()) == []


def test_an_unknown_name_takes_the_format_given(tmp_path: Path) -> None:
    pelidor.convert(MODERN, tmp_path / "peaks.txt", format="mgf")
    assert (tmp_path / "peaks.txt").read_text(encoding="utf-8").startswith("BEGIN IONS\n")


def test_batch_output_named_as_a_file_is_refused(tmp_path: Path) -> None:
    with pytest.raises(ValueError, match="folder"):
        batch.convert([GOLDEN], tmp_path / "all.mgf", format="mzml")
    assert list(tmp_path.iterdir()) == []
