"""Queries from Python: spectrum selections, TIC/BPC and extracted-ion chromatograms, the spectrum
nearest a time. Values are checked against plain loops over the arrays the package reads spectrum
by spectrum; sums must agree to the last bit, as both add the same points from 0.0 in ascending
m/z."""

from __future__ import annotations

import gc
import json
import re
from pathlib import Path
from typing import Any, Callable

import numpy as np
import numpy.typing as npt
import pandas as pd
import pytest

import pelidor

Arrays = tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]


@pytest.fixture(scope="module")
def run(tmp_path_factory: pytest.TempPathFactory, zelgen: str) -> Path:
    """An LC-MS^3 run: MS1, MS2, MS3 in turn, with profiles and line spectra."""
    import subprocess

    directory = tmp_path_factory.mktemp("query") / "run.d"
    subprocess.run([zelgen, "--quiet", "--spectra", "90", "--points", "800", "--ms-levels", "3", str(directory)], check=True)
    return directory


def arrays(spectrum: pelidor.Spectrum, kind: str) -> Arrays:
    return (spectrum.mz, spectrum.intensity) if kind == "line" else (spectrum.profile_mz, spectrum.profile_intensity)


def window_value(mz: npt.NDArray[np.float64], intensity: npt.NDArray[np.float64], low: float, high: float, aggregate: str) -> float:
    """The points inside [low, high], added one by one from 0.0 in stored (ascending) order, or
    the largest of them (below 0 if they all are); 0.0 without any."""
    inside = [y for m, y in zip(mz.tolist(), intensity.tolist()) if low <= m <= high]
    if aggregate == "max":
        return max(inside) if inside else 0.0
    value = 0.0
    for y in inside:
        value += y
    return value


def half_width(mz: float, tol: str) -> float:
    amount, unit = re.fullmatch(r"([0-9.]+)\s*(ppm|da)", tol.lower()).groups()  # type: ignore[union-attr]
    return mz * float(amount) * 1e-6 if unit == "ppm" else float(amount)


def strongest_peaks(analysis: pelidor.Analysis, count: int, kind: str = "line") -> list[float]:
    """The m/z of the highest point of each of the first full scans."""
    found = []
    for spectrum in analysis:
        mz, intensity = arrays(spectrum, kind)
        if spectrum.ms_level == 1 and len(mz):
            found.append(float(mz[np.argmax(intensity)]))
        if len(found) == count:
            break
    return found


# ---- extracted ions


@pytest.mark.parametrize("kind", ["line", "profile"])
@pytest.mark.parametrize("aggregate", ["sum", "max"])
@pytest.mark.parametrize("tol", ["10ppm", "0.3da"])
def test_xic_equals_a_plain_loop_over_the_spectra(run: Path, kind: str, aggregate: str, tol: str) -> None:
    with pelidor.open(run) as analysis:
        peaks = strongest_peaks(analysis, 3, kind)
        # Overlapping windows, a window holding several points, one that matches nothing.
        targets = [*peaks, peaks[0] + 1e-4, peaks[0] + 1.0, 2999.5]
        traces = analysis.xic(targets, tol=tol, kind=kind, aggregate=aggregate, as_arrays=True)
        full_scans = [s for s in analysis if s.ms_level == 1]
        assert [t.name for t in traces] == [repr(m) for m in targets]
        for target, trace in zip(targets, traces):
            w = half_width(target, tol)
            expected = [window_value(*arrays(s, kind), target - w, target + w, aggregate) for s in full_scans]
            np.testing.assert_array_equal(trace.spectrum_index, [s.index for s in full_scans])
            np.testing.assert_array_equal(trace.retention_time, [s.retention_time for s in full_scans])
            # Bit for bit: the same points added in the same order.
            assert trace.intensity.tolist() == expected, f"{target} ± {tol}"
        assert any(v > 0 for t in traces for v in t.intensity)
        assert not traces[-1].intensity.any()


def test_xic_is_the_same_on_any_number_of_threads(run: Path) -> None:
    with pelidor.open(run) as analysis:
        targets = np.linspace(300.0, 1200.0, 500)
        one = analysis.xic(targets, tol="20ppm", kind="profile", threads=1, as_arrays=True)
        for threads in (2, 3, None):
            many = analysis.xic(targets, tol="20ppm", kind="profile", threads=threads, as_arrays=True)
            for a, b in zip(one, many):
                assert a.name == b.name
                np.testing.assert_array_equal(a.intensity, b.intensity)
                np.testing.assert_array_equal(a.spectrum_index, b.spectrum_index)


def test_xic_arrays_are_each_its_own(run: Path) -> None:
    # The traces of one call are parts of one array: each must be writable without touching its
    # neighbours, and stay valid when the others are gone.
    with pelidor.open(run) as analysis:
        peaks = strongest_peaks(analysis, 2, "line")
        first, second = analysis.xic(peaks, tol="10ppm", as_arrays=True)
    kept = second.intensity.copy()
    assert kept.any()
    first.intensity[:] = -1.0
    np.testing.assert_array_equal(second.intensity, kept)
    del first
    gc.collect()
    np.testing.assert_array_equal(second.intensity, kept)


def test_xic_frame_is_long_form_with_targets_in_order(run: Path) -> None:
    with pelidor.open(run) as analysis:
        peaks = strongest_peaks(analysis, 2)
        frame = analysis.xic(peaks, tol="0.02da", rt=(40.0, None), ms_level=[1, 2])
        traces = analysis.xic(peaks, tol="0.02da", rt=(40.0, None), ms_level=[1, 2], as_arrays=True)
        assert list(frame.columns) == ["target", "retention_time", "intensity", "index"]
        assert frame["target"].tolist() == [t.name for t in traces for _ in t.spectrum_index]
        np.testing.assert_array_equal(frame["intensity"], np.concatenate([t.intensity for t in traces]))
        assert frame["index"].dtype == np.int64
        # Both levels the selection names, from 40 s on.
        table = analysis.spectra_table().set_index("index")
        kept = table[(table["retention_time"] >= 40.0) & table["ms_level"].isin([1, 2])].index
        np.testing.assert_array_equal(traces[0].spectrum_index, kept)


def test_xic_of_a_targets_file_takes_each_line_s_own_window(run: Path, tmp_path: Path) -> None:
    with pelidor.open(run) as analysis:
        peak = strongest_peaks(analysis, 1)[0]
        table = analysis.spectra_table()
        ms2 = table[table["ms_level"] == 2]
        tsv = tmp_path / "targets.tsv"
        tsv.write_text(
            "mz\ttol\trt_start\trt_end\tname\tms_level\n"
            f"{peak}\t\t\t\tdefault-tol\t\n"
            f"{peak}\t0.5da\t0.7min\t0.9min\twide-window\t1\n"
            f"{ms2['precursor_mz'].iloc[0]}\t0.01da\t\t\tfragments\t2\n"
        )
        as_json = tmp_path / "targets.json"
        as_json.write_text(json.dumps([
            {"mz": peak, "name": "default-tol"},
            {"mz": peak, "tol": "0.5da", "rt_start": 42, "rt_end": 54, "name": "wide-window", "ms_level": 1},
            {"mz": float(ms2["precursor_mz"].iloc[0]), "tol": "0.01da", "name": "fragments", "ms_level": 2},
        ]))
        for path, wide_window in ((tsv, (42.0, 54.0)), (as_json, (42.0, 54.0))):
            traces = analysis.xic(path, tol="10ppm", as_arrays=True)
            assert [t.name for t in traces] == ["default-tol", "wide-window", "fragments"]
            full = analysis.xic(peak, tol="10ppm", as_arrays=True)[0]
            np.testing.assert_array_equal(traces[0].intensity, full.intensity)
            start, end = wide_window
            assert ((traces[1].retention_time >= start) & (traces[1].retention_time <= end)).all()
            assert len(traces[1].spectrum_index) and traces[1].intensity.max() >= full.intensity[np.isin(full.spectrum_index, traces[1].spectrum_index)].max()
            np.testing.assert_array_equal(traces[2].spectrum_index, ms2.index)


# ---- chromatograms


@pytest.mark.parametrize("kind", ["line", "profile"])
def test_tic_and_bpc_equal_plain_loops(run: Path, kind: str) -> None:
    with pelidor.open(run) as analysis:
        for ms_level in (1, 2, None):
            chosen = [s for s in analysis if ms_level is None or s.ms_level == ms_level]
            tic = analysis.tic(ms_level, kind=kind, as_arrays=True)
            bpc = analysis.bpc(ms_level, kind=kind, as_arrays=True)
            assert (tic.name, bpc.name) == ("TIC", "BPC")
            np.testing.assert_array_equal(tic.spectrum_index, [s.index for s in chosen])
            assert tic.intensity.tolist() == [window_value(*arrays(s, kind), -np.inf, np.inf, "sum") for s in chosen]
            assert bpc.intensity.tolist() == [window_value(*arrays(s, kind), -np.inf, np.inf, "max") for s in chosen]
        frame = analysis.tic(kind=kind, rt="0.7-0.9min")
        assert list(frame.columns) == ["retention_time", "intensity", "index"]
        assert frame["retention_time"].between(42.0, 54.0).all() and len(frame)


def test_golden_tic_keeps_spectra_without_data_as_zero(golden: tuple[Path, dict[str, Any]]) -> None:
    path, expected = golden
    with pelidor.open(path) as analysis:
        tic = analysis.tic(None, as_arrays=True)
        assert len(tic.spectrum_index) == len(analysis)
        # A spectrum without a line spectrum stays in the trace, with 0.
        values = [sum(s["line"]["intensity"], 0.0) if s.get("line") else 0.0 for s in expected["spectra"]]
        np.testing.assert_allclose(tic.intensity, values, rtol=1e-12)


# ---- selections


def headers(analysis: pelidor.Analysis) -> pd.DataFrame:
    return pd.DataFrame(
        {"index": s.index, "scan": s.index + 1, "ms_level": s.ms_level, "rt": s.retention_time,
         "precursors": s.precursors.tolist()} for s in analysis
    )


SELECTIONS: list[tuple[dict[str, Any], Callable[[pd.DataFrame], Any]]] = [
    ({}, lambda h: h.index >= 0),
    ({"ms_level": 1}, lambda h: h.ms_level == 1),
    ({"ms_level": [2, 3]}, lambda h: h.ms_level >= 2),
    ({"ms_level": "2-"}, lambda h: h.ms_level >= 2),
    ({"scans": "1-5,20,30-"}, lambda h: (h.scan <= 5) | (h.scan == 20) | (h.scan >= 30)),
    ({"scans": range(3, 8)}, lambda h: h.scan.between(3, 7)),
    ({"scans": 7}, lambda h: h.scan == 7),
    ({"scans": [9, 2, 4]}, lambda h: h.scan.isin([2, 4, 9])),
    ({"rt": (40, 50)}, lambda h: h.rt.between(40, 50)),
    ({"rt": (None, 40)}, lambda h: h.rt <= 40),
    ({"rt": "0.7-0.8min"}, lambda h: h.rt.between(42, 48)),
    ({"rt": "45-"}, lambda h: h.rt >= 45),
    ({"ms_level": 2, "rt": (40, 60), "scans": "1-60"}, lambda h: (h.ms_level == 2) & h.rt.between(40, 60) & (h.scan <= 60)),
    ({"scans": "1000-"}, lambda h: h.index < 0),
]


@pytest.mark.parametrize(("criteria", "expected"), SELECTIONS, ids=[str(c) for c, _ in SELECTIONS])
def test_select_keeps_the_spectra_meeting_every_criterion(run: Path, criteria: dict[str, Any], expected: Callable[[pd.DataFrame], Any]) -> None:
    with pelidor.open(run) as analysis:
        h = headers(analysis)
        selection = analysis.select(**criteria)
        np.testing.assert_array_equal(selection.indices, h[expected(h)]["index"].to_numpy())


@pytest.mark.parametrize("tol", ["10ppm", "0.01da"])
def test_select_by_precursor_within_tolerance(run: Path, tol: str) -> None:
    with pelidor.open(run) as analysis:
        h = headers(analysis)
        target = h[h.ms_level == 2].precursors.iloc[1][-1]
        w = half_width(target, tol)
        near = h.precursors.map(lambda ps: any(target - w <= p <= target + w for p in ps))
        selection = analysis.select(precursor_mz=target, tol=tol)
        assert len(selection) > 0
        np.testing.assert_array_equal(selection.indices, h[near]["index"].to_numpy())
        np.testing.assert_array_equal(analysis.select(precursor_mz=str(target), tol=tol).indices, selection.indices)


def test_selection_view_reads_only_its_spectra(run: Path) -> None:
    with pelidor.open(run) as analysis:
        selection = analysis.select(ms_level=2, rt=(35, 70))
        assert len(selection) > 3
        assert [s.index for s in selection] == selection.indices.tolist()
        assert selection[-1].index == selection.indices[-1] and selection[0].ms_level == 2
        with pytest.raises(IndexError, match="out of range"):
            selection[len(selection)]
        narrower = selection[1::2]
        assert isinstance(narrower, pelidor.Selection)
        assert narrower.indices.tolist() == selection.indices[1::2].tolist()

        for kind in ("line", "profile"):
            peaks = selection.peaks(kind)
            np.testing.assert_array_equal(peaks.spectrum_index, selection.indices)
            for k, index in enumerate(selection.indices):
                mz, intensity = arrays(analysis[int(index)], kind)
                np.testing.assert_array_equal(peaks.mz[peaks.offsets[k]:peaks.offsets[k + 1]], mz)
                np.testing.assert_array_equal(peaks.intensity[peaks.offsets[k]:peaks.offsets[k + 1]], intensity)
            pd.testing.assert_frame_equal(selection.spectra_table(kind), analysis.spectra_table(kind).loc[selection.indices])
        # Reversed, the view reads in its own order.
        backwards = selection[::-1]
        np.testing.assert_array_equal(backwards.peaks().spectrum_index, selection.indices[::-1])


def test_selection_matching_nothing_is_empty_not_an_error(run: Path) -> None:
    with pelidor.open(run) as analysis:
        selection = analysis.select(ms_level=7)
        assert len(selection) == 0 and list(selection) == []
        assert len(selection.peaks().offsets) == 1 and selection.spectra_table().empty
        assert analysis.tic(rt=(5000, 6000), as_arrays=True).spectrum_index.size == 0
        frame = analysis.xic([445.0, 446.0], tol="10ppm", ms_level=7)
        assert frame.empty and list(frame.columns) == ["target", "retention_time", "intensity", "index"]


# ---- the spectrum nearest a time


def test_spectrum_at_finds_the_nearest(run: Path) -> None:
    with pelidor.open(run) as analysis:
        h = headers(analysis)
        rt = h.rt.to_numpy()
        assert analysis.spectrum_at(rt[10]).index == 10
        # Halfway between two spectra: the first of the two.
        assert analysis.spectrum_at((rt[10] + rt[11]) / 2).index == 10
        assert analysis.spectrum_at(0).index == 0
        assert analysis.spectrum_at(1e6).index == len(rt) - 1
        assert analysis.spectrum_at(f"{float(rt[20]) / 60!r}min").index == 20
        ms2 = h[h.ms_level == 2]
        found = analysis.spectrum_at(rt[10], ms_level=2)
        assert found.ms_level == 2 and found.index == ms2.index[np.argmin(np.abs(ms2.rt - rt[10]))]
        with pytest.raises(IndexError, match="no spectrum of MS level 6"):
            analysis.spectrum_at(40, ms_level=6)


# ---- refusals


REFUSALS: list[tuple[str, Callable[[pelidor.Analysis], Any], str]] = [
    ("reversed scan range", lambda a: a.select(scans="5-1"), "'5-1'"),
    ("malformed scan set", lambda a: a.select(scans="1-5,x"), "'1-5,x'"),
    ("scan zero", lambda a: a.select(scans=0), "'0'"),
    ("reversed rt range", lambda a: a.select(rt="20-10"), "'20-10'"),
    ("empty rt range", lambda a: a.select(rt="10-10min"), "'10-10min'"),
    ("unknown rt unit", lambda a: a.select(rt="10-20h"), "'10-20h'"),
    ("reversed rt bounds", lambda a: a.select(rt=(20, 10)), "20"),
    ("zero tolerance", lambda a: a.select(precursor_mz=445.1, tol="0ppm"), "'0ppm'"),
    ("negative tolerance", lambda a: a.select(precursor_mz=445.1, tol="-0.5da"), "'-0.5da'"),
    ("unknown unit", lambda a: a.select(precursor_mz=445.1, tol="10mmu"), "'10mmu'"),
    ("missing unit", lambda a: a.select(precursor_mz=445.1, tol="10"), "'10'"),
    ("tolerance alone", lambda a: a.select(tol="10ppm"), "'10ppm'"),
    ("negative precursor", lambda a: a.select(precursor_mz=-445.1), "-445.1"),
    ("xic zero tolerance", lambda a: a.xic(445.1, tol="0da"), "'0da'"),
    ("xic unknown unit", lambda a: a.xic(445.1, tol="5 mmu"), "'5 mmu'"),
    ("xic no target", lambda a: a.xic([], tol="10ppm"), "no target"),
    ("xic not a number m/z", lambda a: a.xic([float("nan")], tol="10ppm"), "nan"),
    ("xic bad rt", lambda a: a.xic(445.1, rt="9-3min"), "'9-3min'"),
    ("xic aggregate", lambda a: a.xic(445.1, aggregate="mean"), "'mean'"),  # type: ignore[call-overload]
    ("xic kind", lambda a: a.xic(445.1, kind="centroid"), "'centroid'"),  # type: ignore[call-overload]
    ("threads", lambda a: a.tic(threads=0), "0"),
    ("spectrum_at text", lambda a: a.spectrum_at("soon"), "'soon'"),
]


@pytest.mark.parametrize(("what", "call", "named"), REFUSALS, ids=[r[0] for r in REFUSALS])
def test_bad_input_raises_value_error_naming_the_value(run: Path, what: str, call: Callable[[pelidor.Analysis], Any], named: str) -> None:
    with pelidor.open(run) as analysis:
        with pytest.raises(ValueError, match=re.escape(named)):
            call(analysis)


def test_targets_file_errors_name_the_line(run: Path, tmp_path: Path) -> None:
    bad = tmp_path / "bad.tsv"
    bad.write_text("mz\ttol\n445.1\t10ppm\n446.2\tten ppm\n")
    empty = tmp_path / "empty.tsv"
    empty.write_text("mz\ttol\n")
    with pelidor.open(run) as analysis:
        with pytest.raises(ValueError, match=r"line 3.*'ten ppm'|'ten ppm'.*line 3"):
            analysis.xic(bad)
        with pytest.raises(ValueError, match="no target"):
            analysis.xic(empty)
        with pytest.raises(ValueError, match=re.escape(str(tmp_path / "missing.tsv"))):
            analysis.xic(tmp_path / "missing.tsv")


def test_queries_on_a_closed_analysis_raise(run: Path) -> None:
    analysis = pelidor.open(run)
    analysis.close()
    for call in (lambda: analysis.select(ms_level=1), lambda: analysis.tic(), lambda: analysis.xic(445.1), lambda: analysis.spectrum_at(40)):
        with pytest.raises(pelidor.ClosedAnalysisError):
            call()


def test_golden_xic_equals_the_dump(golden: tuple[Path, dict[str, Any]]) -> None:
    path, expected = golden
    spectra = [s for s in expected["spectra"] if s["msms_level"] == 0]
    if not any(s.get("line") for s in spectra):
        pytest.skip("no full scan with a line spectrum")
    first = next(s for s in spectra if s.get("line"))
    target = first["line"]["mz"][int(np.argmax(first["line"]["intensity"]))]
    with pelidor.open(path) as analysis:
        [trace] = analysis.xic(target, tol="0.5da", as_arrays=True)
    values = []
    for s in spectra:
        line = s.get("line") or {"mz": [], "intensity": []}
        values.append(window_value(np.array(line["mz"]), np.array(line["intensity"]), target - 0.5, target + 0.5, "sum"))
    np.testing.assert_allclose(trace.intensity, values, rtol=1e-12)


def test_progress_is_told_and_can_stop_a_query(run: Path) -> None:
    with pelidor.open(run) as analysis:
        full_scans = len(analysis.select(ms_level=1))
        for query in (lambda p: analysis.xic(445.1, progress=p), lambda p: analysis.tic(progress=p)):
            told: list[tuple[int, int]] = []
            query(lambda done, total: told.append((done, total)))
            assert told[0] == (0, full_scans) and told[-1] == (full_scans, full_scans)
            assert [d for d, _ in told] == sorted(d for d, _ in told)

        class Stop(Exception):
            pass

        def stop(done: int, total: int) -> None:
            if done > 0:
                raise Stop(f"{done} of {total}")

        with pytest.raises(Stop):
            analysis.xic(np.linspace(300, 900, 50), kind="profile", threads=2, progress=stop)
        # The analysis still answers after a stopped query.
        assert len(analysis.tic(as_arrays=True).spectrum_index) == full_scans
