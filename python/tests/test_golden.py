"""Every golden analysis read through the package equals its expected dump, and the bulk forms
equal the per-spectrum forms."""

from __future__ import annotations

import calendar
import math
from pathlib import Path
from typing import Any

import numpy as np
import pytest

import pelidor


def assert_close(actual: float, expected: float) -> None:
    """m/z and retention times: relative tolerance 1e-12, as the C++ golden test."""
    assert math.isclose(actual, expected, rel_tol=1e-12, abs_tol=0.0), (actual, expected)


def assert_arrays(actual_mz: np.ndarray, actual_intensity: np.ndarray, expected: dict[str, Any]) -> None:
    assert actual_mz.dtype == np.float64 and actual_intensity.dtype == np.float64
    assert len(actual_mz) == len(expected["mz"]) == len(actual_intensity)
    np.testing.assert_allclose(actual_mz, expected["mz"], rtol=1e-12, atol=0.0)
    assert actual_intensity.tolist() == expected["intensity"]


def test_fields_equal_the_dump(golden: tuple[Path, dict[str, Any]]) -> None:
    path, expected = golden
    fields = expected["analysis"]
    warnings = {w["field"]: w for w in expected["warnings"]}
    with pelidor.open(path) as analysis:
        assert analysis.path == str(path)
        assert len(analysis) == expected["spectrum_count"]
        for attribute, field in [("name", "name"), ("operator", "operator"), ("sample", "sample"), ("method", "method")]:
            if field in warnings:
                # The dump writes null and a warning; Python raises the same failure.
                error_class = pelidor.NoAnalysisError if warnings[field]["kind"] == 0 else pelidor.AnalysisCorruptError
                with pytest.raises(error_class) as caught:
                    getattr(analysis, attribute)
                assert str(caught.value) == warnings[field]["message"]
                assert caught.value.kind == warnings[field]["kind"]
            else:
                assert getattr(analysis, attribute) == fields[field]
        acquired = analysis.acquired
        assert acquired.tzinfo is not None
        # The dump's count of seconds is the wall-clock time in the recorded zone.
        assert calendar.timegm(acquired.replace(tzinfo=None).timetuple()) == fields["acquisition_time"]


def test_spectra_equal_the_dump(golden: tuple[Path, dict[str, Any]]) -> None:
    path, expected = golden
    with pelidor.open(path) as analysis:
        spectra = list(analysis)
        assert len(spectra) == len(expected["spectra"])
        for spectrum, want in zip(spectra, expected["spectra"]):
            assert spectrum.index + 1 == want["index"]
            assert spectrum.ms_level == want["msms_level"] + 1
            assert_close(spectrum.retention_time, want["retention_time"])
            assert spectrum.precursors.dtype == np.float64
            assert spectrum.precursors.tolist() == want["precursors"]
            assert spectrum.parameter_list() == [(p["group"], p["name"], p["value"]) for p in want["parameters"]]
            assert spectrum.parameters == {p["name"]: p["value"] for p in want["parameters"]}
            for kind, mz, intensity in [
                ("line", spectrum.mz, spectrum.intensity),
                ("profile", spectrum.profile_mz, spectrum.profile_intensity),
            ]:
                assert spectrum.has(kind) == (want[kind] is not None)
                assert_arrays(mz, intensity, want[kind] or {"mz": [], "intensity": []})
            assert spectrum.variables() == want["variables"]


@pytest.mark.parametrize("kind", ["line", "profile"])
def test_bulk_forms_equal_the_spectra(golden: tuple[Path, dict[str, Any]], kind: str) -> None:
    path, _ = golden
    with pelidor.open(path) as analysis:
        spectra = list(analysis)
        mz_of = {s.index: (s.mz, s.intensity) if kind == "line" else (s.profile_mz, s.profile_intensity) for s in spectra}
        levels = sorted({s.ms_level for s in spectra})
        for ms_level in [None, *levels]:
            selected = [s.index for s in spectra if ms_level is None or s.ms_level == ms_level]
            peaks = analysis.peaks(kind, ms_level=ms_level)
            assert peaks.spectrum_index.tolist() == selected
            assert peaks.offsets.dtype == np.int64 and len(peaks.offsets) == len(selected) + 1
            assert peaks.offsets[0] == 0 and peaks.offsets[-1] == len(peaks.mz) == len(peaks.intensity)
            for k, index in enumerate(selected):
                part = slice(peaks.offsets[k], peaks.offsets[k + 1])
                np.testing.assert_array_equal(peaks.mz[part], mz_of[index][0])
                np.testing.assert_array_equal(peaks.intensity[part], mz_of[index][1])

        table = analysis.spectra_table(kind)
        assert list(table.columns) == [
            "index", "ms_level", "retention_time", "precursor_mz", "points", "tic", "base_peak_mz",
            "base_peak_intensity", "polarity",
        ]
        assert len(table) == len(spectra)
        for spectrum, row in zip(spectra, table.itertuples()):
            mz, intensity = mz_of[spectrum.index]
            assert row.index == spectrum.index and row.ms_level == spectrum.ms_level
            assert row.retention_time == spectrum.retention_time
            if len(spectrum.precursors):
                assert row.precursor_mz == spectrum.precursors[0]
            else:
                assert math.isnan(row.precursor_mz)
            assert row.points == len(mz)
            recorded = spectrum.parameters.get("Ion Polarity")
            assert row.polarity == {"Positive": "positive", "Negative": "negative"}.get(recorded)  # type: ignore[arg-type]
            assert row.tic == pytest.approx(float(np.sum(intensity)), rel=1e-12)
            if len(mz):
                top = int(np.argmax(intensity))  # the first point of the highest intensity
                assert (row.base_peak_mz, row.base_peak_intensity) == (mz[top], intensity[top])
            else:
                assert math.isnan(row.base_peak_mz) and math.isnan(row.base_peak_intensity)


def test_indexing_follows_python_sequences(golden: tuple[Path, dict[str, Any]]) -> None:
    path, expected = golden
    count = expected["spectrum_count"]
    with pelidor.open(path) as analysis:
        assert [s.index for s in analysis[:]] == list(range(count))
        assert [s.index for s in analysis[::-2]] == list(range(count))[::-2]
        assert analysis[-1].index == count - 1
        assert analysis[-count].index == 0
        assert analysis[np.int64(0)].index == 0
        for bad in [count, -count - 1]:
            with pytest.raises(IndexError):
                analysis[bad]
        with pytest.raises(TypeError):
            analysis["1"]  # type: ignore[call-overload]
