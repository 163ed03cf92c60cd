"""The field's own mzML readers (pyteomics, pyOpenMS) read back what pelidor.convert writes and
find what the package gives: spectrum count, levels, retention times, precursors and arrays, and
with ``parameters`` every variable the dump lists."""

from __future__ import annotations

import json
import os
import subprocess
from pathlib import Path
from typing import Any, Callable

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


def dumped_variables(path: Path) -> list[list[dict[str, Any]]] | None:
    """Each spectrum's variables as ``pelidor dump --variables`` lists them, for a golden analysis."""
    expected = GOLDEN / f"{path.name}.expected.json"
    if not expected.exists():
        return None
    return [s["variables"] for s in json.loads(expected.read_text(encoding="utf-8"))["spectra"]]


# The units of the golden analyses' variables that are ontology terms, as pyteomics names them.
UNIT_NAMES = {"V": "volt", "%": "percent"}


def analyses(make_analysis: Callable[..., Path]) -> list[Path]:
    return [GOLDEN / name for name in GOLDEN_NAMES] + [make_analysis("-n", "30", "--points", "700", "--profile", "mixed")]


@pytest.mark.parametrize("kind", ["line", "profile"])
def test_pyteomics_and_pyopenms_read_what_the_package_reads(
    make_analysis: Callable[..., Path], tmp_path: Path, kind: str
) -> None:
    for path in analyses(make_analysis):
        want = expected_spectra(path, kind)
        out = tmp_path / f"{path.name}.{kind}.mzML"
        # The acquisition parameters ride along with the line spectra.
        parameters = kind == "line"
        [conversion] = pelidor.convert(path, out, indexed=True, data=kind, parameters=parameters)  # type: ignore[arg-type]
        assert conversion.output == str(out) and conversion.spectra_written == len(want)
        variables = dumped_variables(path)

        with mzml.MzML(str(out), use_index=True) as reader:
            assert len(reader) == len(want)
            for index, (spectrum, (ms_level, rt, precursors, mz, intensity)) in enumerate(zip(reader, want)):
                if not parameters:
                    assert "Ion Polarity" not in spectrum
                elif variables is not None:
                    for variable in variables[index]:
                        found, value = spectrum[variable["displayname"]], variable["value"]
                        # pyteomics reads every userParam value that looks like a number as a
                        # float, whatever its stated type (an enumerated text such as "7.000000").
                        if isinstance(value, str) and isinstance(found, float):
                            value = float(value)
                        assert found == value, variable["displayname"]
                        assert getattr(found, "unit_info", None) == UNIT_NAMES.get(variable["unit"])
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


def sequential_sum(values: np.ndarray) -> float:
    """The sum point after point, in the order of the array, as the writer adds them."""
    total = 0.0
    for value in values.tolist():
        total += value
    return total


def pelidor_chromatogram(path: Path, trace: str, options: dict[str, Any]) -> dict[str, Any]:
    """What ``pelidor chromatogram`` prints for the conversion's data kind and selection."""
    cli = os.environ.get("PELIDOR_CLI")
    if not cli or not Path(cli).is_file():
        pytest.skip("PELIDOR_CLI does not name the pelidor command line")
    args = [cli, "chromatogram", str(path), f"--{trace}", "--format", "json"]
    if options["data"] == "profile":
        args.append("--profile")
    for key, option in (("ms_level", "--ms-level"), ("scans", "--scans"), ("rt", "--rt")):
        if key in options:
            args += [option, str(options[key])]
    result = subprocess.run(args, capture_output=True, text=True, check=True)
    found: dict[str, Any] = json.loads(result.stdout)
    return found


# Conversions whose chromatograms are read back: each data kind, with selections and with
# filters. `pelidor chromatogram` reads line data or profiles alone, so each names its kind.
CHROMATOGRAM_CASES: list[dict[str, Any]] = [
    {"data": "line"},
    {"data": "profile"},
    {"data": "line", "ms_level": "2-", "scans": "2-"},
    {"data": "profile", "ms_level": 1, "rt": "0-200"},
    {"data": "profile", "drop_zeros": True, "most_intense": 3},
    {"data": "line", "scans": "1-4", "min_intensity": 1500.0, "min_fraction": 0.5},
]
FILTERS = ("drop_zeros", "min_intensity", "min_fraction", "most_intense")


@pytest.mark.parametrize("options", CHROMATOGRAM_CASES, ids=lambda o: ",".join(f"{k}={v}" for k, v in o.items()))
def test_pyteomics_and_pyopenms_read_the_chromatograms_of_the_spectra_written(
    make_analysis: Callable[..., Path], tmp_path: Path, options: dict[str, Any]
) -> None:
    for path in analyses(make_analysis):
        out = tmp_path / f"{path.name}.mzML"
        pelidor.convert(path, out, indexed=True, **options)

        with mzml.MzML(str(out), use_index=True) as reader:
            spectra = list(reader)
            times = np.array([float(s["scanList"]["scan"][0]["scan start time"]) for s in spectra])
            totals = np.array([sequential_sum(s["intensity array"]) for s in spectra])
            highest = np.array([s["intensity array"].max() if len(s["intensity array"]) else 0.0 for s in spectra])
            tic, bpc = reader.get_by_id("TIC"), reader.get_by_id("BPC")
        assert "total ion current chromatogram" in tic and "basepeak chromatogram" in bpc
        for chromatogram, intensity in ((tic, totals), (bpc, highest)):
            np.testing.assert_array_equal(chromatogram["time array"], times, strict=True)
            np.testing.assert_array_equal(chromatogram["intensity array"], intensity, strict=True)

        # The command line's chromatogram of the same spectra, where no filter changed them.
        if not any(key in options for key in FILTERS):
            for trace, chromatogram in (("tic", tic), ("bpc", bpc)):
                printed = pelidor_chromatogram(path, trace, options)
                np.testing.assert_array_equal(chromatogram["time array"], np.array(printed["retention_time"], dtype=float))
                np.testing.assert_array_equal(chromatogram["intensity array"], np.array(printed["intensity"], dtype=float))
                assert [f"scan={n}" for n in printed["scan"]] == [s["id"] for s in spectra]

        experiment = pyopenms.MSExperiment()
        pyopenms.MzMLFile().load(str(out), experiment)
        found = {c.getNativeID(): c.get_peaks() for c in experiment.getChromatograms()}
        assert set(found) == {"TIC", "BPC"}
        for native_id, intensity in (("TIC", totals), ("BPC", highest)):
            found_time, found_intensity = found[native_id]
            np.testing.assert_array_equal(found_time, times, strict=True)
            # pyOpenMS keeps intensities in 32 bits: equal to ours rounded to that width.
            np.testing.assert_array_equal(found_intensity, intensity.astype(np.float32), strict=True)
