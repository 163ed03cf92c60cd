#include "python/ext/PyQuery.h"

#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "python/ext/PyAnalysis.h"
#include "python/ext/PyArrays.h"
#include "query/Chromatogram.h"
#include "query/NumberParsing.h"
#include "query/QueryError.h"
#include "query/SpectrumSelection.h"
#include "query/Xic.h"
#include "query/XicTarget.h"

namespace nb = nanobind;
using namespace nb::literals;

namespace ZENIT::PYTHON {

namespace {

using QUERY::CQueryError;
using QUERY::SSpectrumSelection;

// A selection from the keyword arguments of Analysis.select, each a text as a user writes it
// (Python turns numbers and lists into such texts); None leaves a criterion out. A time range
// comes as one text or as two bounds in seconds, an open bound None.
SSpectrumSelection MakeSelection(const std::optional<std::string>& optMsLevels, const std::optional<std::string>& optScans,
                                 const std::optional<std::string>& optRetentionTime, std::optional<double> optRtStart,
                                 std::optional<double> optRtEnd, const std::optional<std::string>& optPrecursorMz,
                                 const std::optional<std::string>& optTolerance) {
  SSpectrumSelection selection;
  if (optMsLevels) selection.optMsLevels = QUERY::CIntegerSet::Parse(*optMsLevels);
  if (optScans) selection.optScans = QUERY::CIntegerSet::Parse(*optScans);
  if (optRetentionTime) selection.optRetentionTime = QUERY::SRetentionTimeRange::Parse(*optRetentionTime);
  if (optRtStart || optRtEnd)
    selection.optRetentionTime =
        QUERY::SRetentionTimeRange::FromBounds(optRtStart.value_or(0.0), optRtEnd.value_or(INFINITY));
  if (optPrecursorMz) {
    QUERY::SPrecursorFilter filter;
    filter.dMz = QUERY::ParseMz(*optPrecursorMz);
    if (optTolerance) filter.tolerance = QUERY::STolerance::Parse(*optTolerance);
    selection.optPrecursor = filter;
  } else if (optTolerance) {
    throw CQueryError("tolerance " + QUERY::Quoted(*optTolerance) + " is given without a precursor m/z to apply to");
  }
  return selection;
}

// progress (None or a callable taking the spectra done and the spectra to do) is called with the
// interpreter lock taken back for the call; what it raises (KeyboardInterrupt too, since Python
// code runs there) stops the query and propagates. It must outlive the run.
QUERY::SQueryRun MakeRun(const SSpectrumSelection& selection, int nMode, int nThreads, const nb::object& progress) {
  if (nThreads < 0) throw CQueryError("threads is 0 (every core) or more, not " + std::to_string(nThreads));
  QUERY::SQueryRun run;
  run.selection = selection;
  run.nMode = nMode;
  run.nThreads = nThreads;
  if (!progress.is_none()) {
    run.fnProgress = [&progress](int64_t nDone, int64_t nTotal) {
      nb::gil_scoped_acquire acquire;
      progress(nDone, nTotal);
    };
  }
  return run;
}

// (name, retention_time, intensity, index): index as int64 like every index the package gives.
nb::tuple TraceTuple(QUERY::STrace& trace) {
  // Time and index arrays of its own for every trace, though traces may share their spectra:
  // numpy arrays can be written to. The intensities are the trace's part of the query's values,
  // which no other trace's array overlaps.
  std::vector<int64_t> vecIndex(trace.Index().begin(), trace.Index().end());
  std::vector<double> vecRetentionTime = trace.RetentionTime();
  return nb::make_tuple(trace.strName, MoveToArray(std::move(vecRetentionTime)),
                        ShareToArray(trace.Intensity(), trace.ValuesOwner()), MoveToArray(std::move(vecIndex)));
}

std::vector<int64_t> Widened(const std::vector<int32_t>& vecIndices) {
  return std::vector<int64_t>(vecIndices.begin(), vecIndices.end());
}

TArray<int64_t> Select(CPyAnalysis& analysis, const SSpectrumSelection& selection) {
  std::vector<int64_t> vecIndices;
  {
    nb::gil_scoped_release release;
    vecIndices = Widened(analysis.Select(selection));
  }
  return MoveToArray(std::move(vecIndices));
}

nb::tuple Chromatograms(CPyAnalysis& analysis, const SSpectrumSelection& selection, int nMode, int nThreads,
                        const nb::object& progress) {
  QUERY::SChromatograms chromatograms;
  {
    nb::gil_scoped_release release;
    const QUERY::SQueryRun run = MakeRun(selection, nMode, nThreads, progress);
    chromatograms = QUERY::ComputeChromatograms(analysis.OpenPath(), run);
  }
  return nb::make_tuple(TraceTuple(chromatograms.tic), TraceTuple(chromatograms.bpc));
}

// The targets are m/z texts sharing one tolerance, or a targets file whose lines may carry their
// own (the tolerance given is then the default).
nb::list Xic(CPyAnalysis& analysis, const std::vector<std::string>& vecMz, const std::optional<std::string>& optTargetsFile,
             const std::optional<std::string>& optTolerance, const std::string& strAggregate,
             const SSpectrumSelection& selection, int nMode, int nThreads, const nb::object& progress) {
  std::vector<QUERY::STrace> vecTraces;
  {
    nb::gil_scoped_release release;
    QUERY::EXicAggregate eAggregate = QUERY::EXicAggregate::Sum;
    if (strAggregate == "max") eAggregate = QUERY::EXicAggregate::Max;
    else if (strAggregate != "sum") throw CQueryError("aggregate is 'sum' or 'max', not " + QUERY::Quoted(strAggregate));
    std::optional<QUERY::STolerance> optDefault;
    if (optTolerance) optDefault = QUERY::STolerance::Parse(*optTolerance);
    std::vector<QUERY::SXicTarget> vecTargets;
    if (optTargetsFile) {
      vecTargets = QUERY::ReadTargetsFile(*optTargetsFile, optDefault);
    } else {
      if (!vecMz.empty() && !optDefault) throw CQueryError("no tolerance: give tol, such as '10ppm' or '0.02da'");
      for (const std::string& strMz : vecMz) {
        QUERY::SXicTarget target;
        target.dMz = QUERY::ParseMz(strMz);
        target.tolerance = *optDefault;
        vecTargets.push_back(std::move(target));
      }
    }
    vecTraces = QUERY::ComputeXics(analysis.OpenPath(), vecTargets, eAggregate, MakeRun(selection, nMode, nThreads, progress));
  }
  nb::list result;
  for (QUERY::STrace& trace : vecTraces) result.append(TraceTuple(trace));
  return result;
}

// The index of the nearest spectrum, or None without any (of the level).
nb::object Nearest(CPyAnalysis& analysis, const std::string& strTime, int32_t nMsLevel) {
  int32_t nIndex = -1;
  {
    nb::gil_scoped_release release;
    if (nMsLevel < 0) throw CQueryError("ms_level is 1 or more, not " + std::to_string(nMsLevel));
    nIndex = analysis.Nearest(QUERY::ParseSeconds(strTime), nMsLevel);
  }
  return nIndex < 0 ? nb::none() : nb::cast(nIndex);
}

}  // namespace

void RegisterQuery(nb::module_& m) {
  nb::class_<SSpectrumSelection>(m, "SpectrumSelection")
      .def(
          "__init__",
          [](SSpectrumSelection* pSelection, const std::optional<std::string>& optMsLevels,
             const std::optional<std::string>& optScans, const std::optional<std::string>& optRetentionTime,
             std::optional<double> optRtStart, std::optional<double> optRtEnd,
             const std::optional<std::string>& optPrecursorMz, const std::optional<std::string>& optTolerance) {
            new (pSelection) SSpectrumSelection(MakeSelection(optMsLevels, optScans, optRetentionTime, optRtStart,
                                                              optRtEnd, optPrecursorMz, optTolerance));
          },
          "ms_levels"_a = nb::none(), "scans"_a = nb::none(), "rt"_a = nb::none(), "rt_start"_a = nb::none(),
          "rt_end"_a = nb::none(), "precursor_mz"_a = nb::none(), "tol"_a = nb::none())
      .def_prop_ro("selects_all", &SSpectrumSelection::SelectsAll);

  m.def("select", &Select, "analysis"_a, "selection"_a);
  m.def("chromatograms", &Chromatograms, "analysis"_a, "selection"_a, "mode"_a, "threads"_a,
        "progress"_a.none() = nb::none());
  m.def("xic", &Xic, "analysis"_a, "mz"_a, "targets_file"_a.none(), "tol"_a.none(), "aggregate"_a, "selection"_a,
        "mode"_a, "threads"_a, "progress"_a.none() = nb::none());
  m.def("nearest", &Nearest, "analysis"_a, "time"_a, "ms_level"_a);
}

}  // namespace ZENIT::PYTHON
