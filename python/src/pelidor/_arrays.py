"""The array forms the package hands out: ragged spectra, traces and the spectra table."""

from __future__ import annotations

from typing import Any, NamedTuple

import numpy as np
import numpy.typing as npt
import pandas as pd

# The extension's polarity codes (-1, 0, 1) shifted by one, as the names the tables show.
_POLARITY_NAMES = np.array(["negative", None, "positive"], dtype=object)


class Peaks(NamedTuple):
    """Ragged spectra as flat arrays: spectrum ``k`` is ``mz[offsets[k]:offsets[k+1]]``.

    ``spectrum_index`` holds the position in the analysis of each spectrum selected, so
    ``len(offsets) == len(spectrum_index) + 1``.
    """

    mz: npt.NDArray[np.float64]
    intensity: npt.NDArray[np.float64]
    offsets: npt.NDArray[np.int64]
    spectrum_index: npt.NDArray[np.int64]


class Trace(NamedTuple):
    """One chromatogram: a value per spectrum it covers, in spectrum order.

    ``name`` is ``"TIC"``, ``"BPC"``, or an extracted ion's name (its m/z written as the
    shortest text that reads back the same, or the name a targets file gives it);
    ``retention_time`` is in seconds and ``spectrum_index`` the position of each spectrum in the
    analysis (the ``index`` column of the frames).
    """

    name: str
    retention_time: npt.NDArray[np.float64]
    intensity: npt.NDArray[np.float64]
    spectrum_index: npt.NDArray[np.int64]


def trace_of(parts: tuple[str, Any, Any, Any]) -> Trace:
    """A trace from the extension's (name, retention_time, intensity, index)."""
    return Trace(*parts)


def trace_frame(trace: Trace) -> pd.DataFrame:
    """One trace as a frame: ``retention_time``, ``intensity``, ``index``."""
    return pd.DataFrame(
        {"retention_time": trace.retention_time, "intensity": trace.intensity, "index": trace.spectrum_index}
    )


def traces_frame(traces: list[Trace]) -> pd.DataFrame:
    """Traces in long form, one row per spectrum of each: ``target`` (the trace's name, a
    categorical column with the names in target order), ``retention_time``, ``intensity``,
    ``index``; the traces one after another in order."""
    lengths = [len(t.spectrum_index) for t in traces]
    # Categorical: a million rows of a thousand targets hold codes, not a million string objects.
    # Targets of the same name share their category.
    categories = list(dict.fromkeys(t.name for t in traces))
    position = {name: code for code, name in enumerate(categories)}
    codes = np.repeat(np.array([position[t.name] for t in traces], dtype=np.int32), lengths)

    def joined(field: str, dtype: type) -> npt.NDArray[Any]:
        arrays = [getattr(t, field) for t in traces]
        return np.concatenate(arrays) if arrays else np.empty(0, dtype=dtype)

    return pd.DataFrame(
        {
            "target": pd.Categorical.from_codes(codes, categories=pd.Index(categories, dtype=object)),
            "retention_time": joined("retention_time", np.float64),
            "intensity": joined("intensity", np.float64),
            "index": joined("spectrum_index", np.int64),
        }
    )


def table_frame(columns: dict[str, npt.NDArray[Any]]) -> pd.DataFrame:
    """The spectra table from the extension's columns, indexed by spectrum position."""
    columns = dict(columns)
    columns["polarity"] = polarity_names(columns["polarity"])
    del columns["precursors"], columns["precursor_offsets"]
    return pd.DataFrame(columns).set_index("index", drop=False).rename_axis(None)


def polarity_names(codes: npt.NDArray[Any]) -> npt.NDArray[Any]:
    """The extension's polarity codes as the names the tables show."""
    names: npt.NDArray[Any] = _POLARITY_NAMES[codes.astype(np.int64) + 1]
    return names
