"""The field's own mzML readers (pyteomics, pyOpenMS) read back what pelidor.convert writes and
find what the package gives: spectrum count, levels, retention times, precursors and arrays."""

from __future__ import annotations

from pathlib import Path
from typing import Callable

import numpy as np
import pyopenms
import pytest
from pyteomics import mzml

import pelidor
from conftest import GOLDEN, GOLDEN_NAMES


def expected_spectra(path: Path, kind: str) -> list[tuple[int, float, list[float], np.ndarray, np.ndarray]]:
    with pelidor.open(path) as analysis:
        spectra = []
        for s in analysis:
            mz, intensity = (s.mz, s.intensity) if kind == "line" else (s.profile_mz, s.profile_intensity)
            spectra.append((s.ms_level, s.retention_time, s.precursors.tolist(), mz, intensity))
        return spectra


def analyses(make_analysis: Callable[..., Path]) -> list[Path]:
    return [GOLDEN / name for name in GOLDEN_NAMES] + [make_analysis("-n", "30", "--points", "700", "--profile", "mixed")]


@pytest.mark.parametrize("kind", ["line", "profile"])
def test_pyteomics_and_pyopenms_read_what_the_package_reads(
    make_analysis: Callable[..., Path], tmp_path: Path, kind: str
) -> None:
    for path in analyses(make_analysis):
        want = expected_spectra(path, kind)
        out = tmp_path / f"{path.name}.{kind}.mzML"
        [conversion] = pelidor.convert(path, out, indexed=True, data=kind)  # type: ignore[arg-type]
        assert conversion.output == str(out) and conversion.spectra_written == len(want)

        with mzml.MzML(str(out), use_index=True) as reader:
            assert len(reader) == len(want)
            for spectrum, (ms_level, rt, precursors, mz, intensity) in zip(reader, want):
                assert spectrum["ms level"] == ms_level
                scan = spectrum["scanList"]["scan"][0]
                assert scan["scan start time"].unit_info == "second"
                assert float(scan["scan start time"]) == rt
                found = [
                    float(p["selectedIonList"]["selectedIon"][0]["selected ion m/z"])
                    for p in spectrum.get("precursorList", {}).get("precursor", [])
                ]
                assert found == precursors
                assert spectrum["m/z array"].dtype == np.float64
                np.testing.assert_array_equal(spectrum["m/z array"], mz, strict=True)
                np.testing.assert_array_equal(spectrum["intensity array"], intensity, strict=True)

        experiment = pyopenms.MSExperiment()
        pyopenms.MzMLFile().load(str(out), experiment)
        assert experiment.getNrSpectra() == len(want)
        for spectrum, (ms_level, rt, precursors, mz, intensity) in zip(experiment.getSpectra(), want):
            assert spectrum.getMSLevel() == ms_level
            assert spectrum.getRT() == rt
            assert [p.getMZ() for p in spectrum.getPrecursors()] == precursors
            found_mz, found_intensity = spectrum.get_peaks()
            np.testing.assert_array_equal(found_mz, mz, strict=True)
            # pyOpenMS keeps intensities in 32 bits: equal to ours rounded to that width.
            np.testing.assert_array_equal(found_intensity, intensity.astype(np.float32), strict=True)
