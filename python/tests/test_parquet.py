"""Parquet output: the two tables against what the reader gives, metadata, replacement, errors."""

from __future__ import annotations

import json
from pathlib import Path
from typing import Any, Callable

import numpy as np
import pytest

pq = pytest.importorskip("pyarrow.parquet")

import pelidor  # noqa: E402
from pelidor import parquet  # noqa: E402

from conftest import GOLDEN, GOLDEN_NAMES  # noqa: E402


@pytest.mark.parametrize("kind, ms_level", [("line", None), ("profile", None), ("profile", 2)])
def test_tables_hold_what_the_reader_gives(
    make_analysis: Callable[..., Path], tmp_path: Path, kind: str, ms_level: int | None
) -> None:
    source = make_analysis("-n", "18", "--points", "80", "--profile", "mixed")
    written = pelidor.to_parquet(source, tmp_path / "out", kind=kind, ms_level=ms_level)  # type: ignore[arg-type]
    spectra = pq.read_table(written.spectra_path).to_pylist()
    peaks = pq.read_table(written.peaks_path)
    with pelidor.open(source) as analysis:
        chosen = [s for s in analysis if ms_level is None or s.ms_level == ms_level]
        assert [row["index"] for row in spectra] == [s.index for s in chosen]
        mz_all, intensity_all, index_all = [], [], []
        for row, spectrum in zip(spectra, chosen):
            mz = spectrum.mz if kind == "line" else spectrum.profile_mz
            intensity = spectrum.intensity if kind == "line" else spectrum.profile_intensity
            assert row["analysis"] == analysis.name
            assert row["ms_level"] == spectrum.ms_level
            assert row["retention_time"] == spectrum.retention_time
            assert row["precursor_mz"] == spectrum.precursors.tolist()
            assert row["points"] == len(mz)
            assert row["tic"] == pytest.approx(float(intensity.sum()))
            if len(mz):
                assert row["base_peak_intensity"] == intensity.max()
                assert row["base_peak_mz"] == mz[int(np.argmax(intensity))]
            else:
                assert row["base_peak_mz"] is None and row["base_peak_intensity"] is None
            mz_all.append(mz)
            intensity_all.append(intensity)
            index_all.append(np.full(len(mz), spectrum.index))
    assert np.array_equal(peaks["mz"].to_numpy(), np.concatenate(mz_all))
    assert np.array_equal(peaks["intensity"].to_numpy(), np.concatenate(intensity_all))
    assert np.array_equal(peaks["index"].to_numpy(), np.concatenate(index_all))
    assert written.points == peaks.num_rows
    assert pq.ParquetFile(written.peaks_path).metadata.row_group(0).column(2).compression == "ZSTD"


@pytest.mark.parametrize("name", GOLDEN_NAMES)
def test_metadata_and_polarity_follow_the_dump(name: str, tmp_path: Path) -> None:
    path = GOLDEN / name
    dump = json.loads((GOLDEN / f"{name}.expected.json").read_text(encoding="utf-8"))
    written = pelidor.to_parquet(path, tmp_path / "out")
    fields: dict[str, Any] = parquet.read_metadata(written.spectra_path)
    assert fields == parquet.read_metadata(written.peaks_path)
    for field in ("name", "operator", "sample", "method"):
        assert fields[field] == dump["analysis"][field]
    assert fields["spectra"] == dump["spectrum_count"]
    polarities = pq.read_table(written.spectra_path, columns=["polarity"])["polarity"].to_pylist()
    expected = []
    for spectrum in dump["spectra"]:
        values = {p["name"]: p["value"] for p in spectrum["parameters"]}
        expected.append({"Positive": "positive", "Negative": "negative"}.get(values.get("Ion Polarity")))  # type: ignore[arg-type]
    assert polarities == expected


def test_rewrite_replaces_the_directory_and_leaves_no_temporary(
    make_analysis: Callable[..., Path], tmp_path: Path
) -> None:
    first = make_analysis("-n", "12", "--points", "40", name="a.d")
    second = make_analysis("-n", "5", "--points", "40", "--seed", "9", name="b.d")
    out = tmp_path / "out" / "run.parquet"
    pelidor.to_parquet(first, out)
    written = pelidor.to_parquet(second, out)
    assert written.spectra == 5 and pq.read_table(written.spectra_path).num_rows == 5
    assert sorted(p.name for p in out.parent.iterdir()) == ["run.parquet"]


def test_errors(make_analysis: Callable[..., Path], tmp_path: Path) -> None:
    source = make_analysis("-n", "4", "--points", "20")
    with pytest.raises(ValueError):
        pelidor.to_parquet(source, tmp_path / "x", kind="centroid")  # type: ignore[arg-type]
    with pytest.raises(ValueError):
        pelidor.to_parquet(source, tmp_path / "x", ms_level=0)
    with pytest.raises(pelidor.NoAnalysisError):
        pelidor.to_parquet(tmp_path / "nothing", tmp_path / "x")
    assert not (tmp_path / "x").exists()
    assert parquet.main([str(source), str(tmp_path / "nothing"), "-o", str(tmp_path / "many")]) == 1
    assert (tmp_path / "many" / "run.parquet" / "peaks.parquet").is_file()
