// The package's entry points, called by its R functions (R/*.R), which check and shape the
// arguments. Indices cross this boundary 1-based, as R counts (and as scan numbers count).

#include <Rcpp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RAnalysis.h"
#include "RErrors.h"
#include "RPeakMatrices.h"
#include "VUDA/VUDAGeneric/Factory.h"
#include "access/AccessConstants.h"
#include "batch/SpectrumBatchReader.h"
#include "inspect/AcquisitionState.h"
#include "inspect/AnalysisVerification.h"
#include "platform/CodePage.h"
#include "query/Chromatogram.h"
#include "query/QueryRun.h"
#include "query/SpectrumSelection.h"
#include "query/SpectrumSummary.h"
#include "query/Tolerance.h"
#include "query/Xic.h"
#include "query/XicTarget.h"

using namespace ZENIT;
using RPKG::CRAnalysis;
using RPKG::Guarded;

namespace {

using TAnalysisPtr = Rcpp::XPtr<CRAnalysis>;

CRAnalysis& Open(SEXP xp) {
  TAnalysisPtr ptr(xp);
  if (ptr.get() == nullptr) throw RPKG::CClosedError();
  return *ptr;
}

Rcpp::String Utf8(const std::string& strText) { return Rcpp::String(strText, CE_UTF8); }

int ModeOf(const std::string& strMode) {
  if (strMode == "line") return CORVANEACCESS::SPECTRUM_MODE_LINE;
  if (strMode == "profile") return CORVANEACCESS::SPECTRUM_MODE_PROFILE;
  throw QUERY::CQueryError("mode is 'line' or 'profile', not '" + strMode + "'");
}

// 1-based R indices to the access layer's, each checked against the count.
std::vector<int32_t> ZeroBased(const CRAnalysis& analysis, const Rcpp::IntegerVector& indices) {
  std::vector<int32_t> vecIndices;
  vecIndices.reserve(static_cast<size_t>(indices.size()));
  for (int nIndex : indices) {
    if (nIndex == NA_INTEGER) throw QUERY::CQueryError("a spectrum index is NA");
    analysis.CheckIndex(nIndex - 1);
    vecIndices.push_back(nIndex - 1);
  }
  return vecIndices;
}

// A selection from the texts the R functions make of their arguments (NA leaves a criterion
// out); parsed by the query library, so R refuses what the command line refuses.
QUERY::SSpectrumSelection MakeSelection(const Rcpp::String& msLevels, const Rcpp::String& scans, double dRtStart,
                                        double dRtEnd) {
  QUERY::SSpectrumSelection selection;
  if (msLevels != NA_STRING) selection.optMsLevels = QUERY::CIntegerSet::Parse(std::string(msLevels.get_cstring()));
  if (scans != NA_STRING) selection.optScans = QUERY::CIntegerSet::Parse(std::string(scans.get_cstring()));
  if (!std::isnan(dRtStart) || !std::isnan(dRtEnd))
    selection.optRetentionTime = QUERY::SRetentionTimeRange::FromBounds(std::isnan(dRtStart) ? 0.0 : dRtStart,
                                                                        std::isnan(dRtEnd) ? INFINITY : dRtEnd);
  return selection;
}

Rcpp::List TraceFrame(const QUERY::STrace& trace) {
  const auto& vecIndex = trace.Index();
  Rcpp::IntegerVector index(vecIndex.size());
  for (size_t n = 0; n < vecIndex.size(); ++n) index[static_cast<R_xlen_t>(n)] = vecIndex[n] + 1;
  const auto spanValues = trace.Intensity();
  return Rcpp::List::create(Rcpp::Named("name") = Utf8(trace.strName), Rcpp::Named("index") = index,
                            Rcpp::Named("rtime") = Rcpp::NumericVector(trace.RetentionTime().begin(), trace.RetentionTime().end()),
                            Rcpp::Named("intensity") = Rcpp::NumericVector(spanValues.begin(), spanValues.end()));
}

}  // namespace

// [[Rcpp::export(.open)]]
SEXP Open(const std::string& path) {
  return Guarded([&] { return SEXP(TAnalysisPtr(new CRAnalysis(path), true)); });
}

// [[Rcpp::export(.close)]]
void Close(SEXP xp) {
  TAnalysisPtr ptr(xp);
  if (ptr.get() != nullptr) ptr->Close();
}

// [[Rcpp::export(.isOpen)]]
bool IsOpen(SEXP xp) {
  TAnalysisPtr ptr(xp);
  return ptr.get() != nullptr && !ptr->IsClosed();
}

// [[Rcpp::export(.refresh)]]
int Refresh(SEXP xp) {
  return Guarded([&] { return Open(xp).Refresh(); });
}

// [[Rcpp::export(.header)]]
Rcpp::List Header(SEXP xp) {
  return Guarded([&] {
    CRAnalysis& analysis = Open(xp);
    CORVANEACCESS::IAnalysis& access = analysis.Analysis();
    CORVANEACCESS::ISpectra& spectra = analysis.Spectra();
    // The access layer folds the zone into its seconds; the analysis interface keeps them apart.
    double dSeconds = access.GetAnalysisDateTime();
    int nZone = NA_INTEGER;
    std::shared_ptr<VUDA::READ::IAnalysis> spAnalysis;
    ZRL::GENERIC::CDateTimeTZI dateTime;
    if (!VUDA::READ::CreateAnalysis(spAnalysis, analysis.Path()).HasError() && spAnalysis &&
        !spAnalysis->GetAcquisitionDateTime(dateTime).HasError()) {
      dSeconds = static_cast<double>(dateTime.GetSecondsSince1970());
      nZone = dateTime.GetZone();
    }
    std::vector<int> vecLevels;
    for (int32_t nIndex = 0; nIndex < analysis.Count(); ++nIndex) {
      const int nLevel = spectra.GetMSMSLevel(nIndex) + 1;
      if (std::find(vecLevels.begin(), vecLevels.end(), nLevel) == vecLevels.end()) vecLevels.push_back(nLevel);
    }
    std::sort(vecLevels.begin(), vecLevels.end());
    const bool bRunning = PELIDOR::ReadAcquisitionState(analysis.Path()) == PELIDOR::EAcquisitionState::Running;
    // A field the file cannot give (a missing record) is NA with the access layer's message as a
    // warning: the rest of the header is still worth having.
    std::vector<std::string> vecWarnings;
    auto field = [&](const char* pszField, std::string (CORVANEACCESS::IAnalysis::*pfnGet)()) -> Rcpp::CharacterVector {
      try {
        return Rcpp::CharacterVector::create(Utf8(PLATFORM::AnsiToUtf8((access.*pfnGet)())));
      } catch (const CORVANEACCESS::RIXOBaseException& e) {
        vecWarnings.push_back(std::string(pszField) + ": " + e.GetErrorMessage());
        return Rcpp::CharacterVector::create(NA_STRING);
      }
    };
    Rcpp::CharacterVector operatorName = field("operator", &CORVANEACCESS::IAnalysis::GetOperatorName);
    Rcpp::CharacterVector sample = field("sample", &CORVANEACCESS::IAnalysis::GetSampleName);
    Rcpp::CharacterVector method = field("method", &CORVANEACCESS::IAnalysis::GetMethodName);
    Rcpp::CharacterVector warnings(vecWarnings.size());
    for (size_t n = 0; n < vecWarnings.size(); ++n) warnings[static_cast<R_xlen_t>(n)] = Utf8(vecWarnings[n]);
    return Rcpp::List::create(
        Rcpp::Named("path") = Utf8(analysis.Path()), Rcpp::Named("name") = Utf8(access.GetAnalysisName()),
        Rcpp::Named("operator") = operatorName, Rcpp::Named("sample") = sample, Rcpp::Named("method") = method,
        Rcpp::Named("acquired") = dSeconds, Rcpp::Named("zone") = nZone,
        Rcpp::Named("spectra") = analysis.Count(), Rcpp::Named("msLevels") = Rcpp::wrap(vecLevels),
        Rcpp::Named("state") = bRunning ? "running" : "finished", Rcpp::Named("warnings") = warnings);
  });
}

// The index without reading any array: what the backend keeps in memory. Polarity is asked
// for apart: it is recorded in each spectrum's parameters, so reading it reads every spectrum's
// line payload, several times what the rest of the index costs (the backend reads it on demand).
// [[Rcpp::export(.spectraInfo)]]
Rcpp::List SpectraInfo(SEXP xp, bool polarity = false) {
  return Guarded([&] {
    CRAnalysis& analysis = Open(xp);
    CORVANEACCESS::ISpectra& spectra = analysis.Spectra();
    const int32_t nCount = analysis.Count();
    Rcpp::IntegerVector msLevel(nCount);
    Rcpp::NumericVector rtime(nCount), precursorMz(nCount);
    for (int32_t nIndex = 0; nIndex < nCount; ++nIndex) {
      msLevel[nIndex] = spectra.GetMSMSLevel(nIndex) + 1;
      rtime[nIndex] = spectra.GetRetentionTime(nIndex);
      // The last precursor is the one this spectrum's ions were isolated at.
      const std::vector<double> vecParents = spectra.GetParents(nIndex);
      precursorMz[nIndex] = vecParents.empty() ? NA_REAL : vecParents.back();
    }
    Rcpp::List info = Rcpp::List::create(Rcpp::Named("msLevel") = msLevel, Rcpp::Named("rtime") = rtime,
                                         Rcpp::Named("precursorMz") = precursorMz);
    if (polarity) {
      Rcpp::IntegerVector polarities(nCount);
      for (int32_t nIndex = 0; nIndex < nCount; ++nIndex) polarities[nIndex] = RPKG::PolarityOf(spectra, nIndex);
      info["polarity"] = polarities;
    }
    return info;
  });
}

// The polarity of the given spectra (1-based): 1 positive, 0 negative, -1 not recorded.
// [[Rcpp::export(.polarities)]]
Rcpp::IntegerVector Polarities(SEXP xp, const Rcpp::IntegerVector& indices) {
  return Guarded([&] {
    CRAnalysis& analysis = Open(xp);
    const std::vector<int32_t> vecIndices = ZeroBased(analysis, indices);
    CORVANEACCESS::ISpectra& spectra = analysis.Spectra();
    Rcpp::IntegerVector polarity(static_cast<R_xlen_t>(vecIndices.size()));
    for (size_t n = 0; n < vecIndices.size(); ++n)
      polarity[static_cast<R_xlen_t>(n)] = RPKG::PolarityOf(spectra, vecIndices[n]);
    return polarity;
  });
}

// One row per spectrum with what the arrays of the mode add up to, and which kinds of data the
// spectrum has.
// [[Rcpp::export(.spectraTable)]]
Rcpp::List SpectraTable(SEXP xp, const std::string& mode) {
  return Guarded([&] {
    CRAnalysis& analysis = Open(xp);
    const int nMode = ModeOf(mode);
    CORVANEACCESS::ISpectra& spectra = analysis.Spectra();
    const int32_t nCount = analysis.Count();
    Rcpp::IntegerVector msLevel(nCount);
    Rcpp::NumericVector rtime(nCount), precursorMz(nCount), tic(nCount), basePeakMz(nCount), basePeakIntensity(nCount);
    Rcpp::LogicalVector hasLine(nCount), hasProfile(nCount);
    std::vector<double> vecMz, vecIntensity, vecOtherMz, vecOtherIntensity;
    for (int32_t nIndex = 0; nIndex < nCount; ++nIndex) {
      msLevel[nIndex] = spectra.GetMSMSLevel(nIndex) + 1;
      rtime[nIndex] = spectra.GetRetentionTime(nIndex);
      const std::vector<double> vecParents = spectra.GetParents(nIndex);
      precursorMz[nIndex] = vecParents.empty() ? NA_REAL : vecParents.back();
      vecMz.clear();
      vecIntensity.clear();
      vecOtherMz.clear();
      vecOtherIntensity.clear();
      const int nOther = nMode == CORVANEACCESS::SPECTRUM_MODE_LINE ? CORVANEACCESS::SPECTRUM_MODE_PROFILE
                                                                     : CORVANEACCESS::SPECTRUM_MODE_LINE;
      const bool bHas = spectra.GetXYValuesForSpectrum(nMode, nIndex, &vecMz, &vecIntensity);
      const bool bHasOther = spectra.GetXYValuesForSpectrum(nOther, nIndex, &vecOtherMz, &vecOtherIntensity);
      hasLine[nIndex] = nMode == CORVANEACCESS::SPECTRUM_MODE_LINE ? bHas : bHasOther;
      hasProfile[nIndex] = nMode == CORVANEACCESS::SPECTRUM_MODE_LINE ? bHasOther : bHas;
      const QUERY::SSpectrumSummary summary = QUERY::SummarizeSpectrum(vecMz, vecIntensity);
      tic[nIndex] = summary.dTotalIonCurrent;
      basePeakMz[nIndex] = summary.nPoints > 0 ? summary.dBasePeakMz : NA_REAL;
      basePeakIntensity[nIndex] = summary.nPoints > 0 ? summary.dBasePeakIntensity : NA_REAL;
    }
    return Rcpp::List::create(Rcpp::Named("msLevel") = msLevel, Rcpp::Named("rtime") = rtime,
                              Rcpp::Named("precursorMz") = precursorMz, Rcpp::Named("tic") = tic,
                              Rcpp::Named("basePeakMz") = basePeakMz,
                              Rcpp::Named("basePeakIntensity") = basePeakIntensity, Rcpp::Named("hasLine") = hasLine,
                              Rcpp::Named("hasProfile") = hasProfile);
  });
}

// Every spectrum's precursors in stored order (MS^n spectra have several).
// [[Rcpp::export(.precursors)]]
Rcpp::List Precursors(SEXP xp, Rcpp::IntegerVector indices) {
  return Guarded([&] {
    CRAnalysis& analysis = Open(xp);
    const std::vector<int32_t> vecIndices = ZeroBased(analysis, indices);
    Rcpp::List result(vecIndices.size());
    for (size_t n = 0; n < vecIndices.size(); ++n) {
      const std::vector<double> vecParents = analysis.Spectra().GetParents(vecIndices[n]);
      result[static_cast<R_xlen_t>(n)] = Rcpp::NumericVector(vecParents.begin(), vecParents.end());
    }
    return result;
  });
}

// The peak matrices of the spectra at the indices, in the order given: one spectrum through the
// open analysis, several decoded on every core, each worker with an analysis of its own.
// [[Rcpp::export(.peaks)]]
Rcpp::List Peaks(SEXP xp, Rcpp::IntegerVector indices, const std::string& mode, int threads) {
  return Guarded([&] {
    CRAnalysis& analysis = Open(xp);
    const int nMode = ModeOf(mode);
    const std::vector<int32_t> vecIndices = ZeroBased(analysis, indices);
    if (vecIndices.size() == 1) {
      Rcpp::List result(1);
      std::vector<double> vecMz, vecIntensity;
      analysis.Spectra().GetXYValuesForSpectrum(nMode, vecIndices.front(), &vecMz, &vecIntensity);
      result[0] = RPKG::PeakMatrix(vecMz.data(), vecIntensity.data(), std::min(vecMz.size(), vecIntensity.size()));
      return result;
    }
    return RPKG::ReadPeakMatrices(analysis, vecIndices, nMode, threads > 0 ? threads : BATCH::DefaultThreadCount());
  });
}

// [[Rcpp::export(.chromatograms)]]
Rcpp::List Chromatograms(const std::string& path, Rcpp::String msLevels, Rcpp::String scans, double rtStart,
                         double rtEnd, const std::string& mode, int threads) {
  return Guarded([&] {
    QUERY::SQueryRun run;
    run.selection = MakeSelection(msLevels, scans, rtStart, rtEnd);
    run.nMode = ModeOf(mode);
    run.nThreads = threads;
    const QUERY::SChromatograms chromatograms = QUERY::ComputeChromatograms(path, run);
    return Rcpp::List::create(TraceFrame(chromatograms.tic), TraceFrame(chromatograms.bpc));
  });
}

// The targets: m/z values with a tolerance, window and level each (NA: the default), or a targets
// file as the command line reads it.
// [[Rcpp::export(.xic)]]
Rcpp::List Xic(const std::string& path, Rcpp::NumericVector mz, Rcpp::CharacterVector tol, Rcpp::NumericVector targetRtStart,
               Rcpp::NumericVector targetRtEnd, Rcpp::IntegerVector targetMsLevel, Rcpp::CharacterVector name,
               Rcpp::String targetsFile, Rcpp::String defaultTol, const std::string& aggregate, Rcpp::String msLevels,
               Rcpp::String scans, double rtStart, double rtEnd, const std::string& mode, int threads) {
  return Guarded([&] {
    QUERY::EXicAggregate eAggregate = QUERY::EXicAggregate::Sum;
    if (aggregate == "max") eAggregate = QUERY::EXicAggregate::Max;
    else if (aggregate != "sum") throw QUERY::CQueryError("aggregate is 'sum' or 'max', not '" + aggregate + "'");
    std::optional<QUERY::STolerance> optDefault;
    if (defaultTol != NA_STRING) optDefault = QUERY::STolerance::Parse(std::string(defaultTol.get_cstring()));
    std::vector<QUERY::SXicTarget> vecTargets;
    if (targetsFile != NA_STRING) {
      vecTargets = QUERY::ReadTargetsFile(std::string(targetsFile.get_cstring()), optDefault);
    } else {
      for (R_xlen_t n = 0; n < mz.size(); ++n) {
        QUERY::SXicTarget target;
        target.dMz = mz[n];
        if (tol[n] != NA_STRING) target.tolerance = QUERY::STolerance::Parse(std::string(tol[n]));
        else if (optDefault) target.tolerance = *optDefault;
        else throw QUERY::CQueryError("no tolerance: give tol, such as '10ppm' or '0.02da'");
        if (!std::isnan(targetRtStart[n]) || !std::isnan(targetRtEnd[n]))
          target.optRetentionTime = QUERY::SRetentionTimeRange::FromBounds(
              std::isnan(targetRtStart[n]) ? 0.0 : targetRtStart[n], std::isnan(targetRtEnd[n]) ? INFINITY : targetRtEnd[n]);
        if (targetMsLevel[n] != NA_INTEGER) target.optMsLevel = targetMsLevel[n];
        if (name[n] != NA_STRING) target.strName = std::string(name[n]);
        vecTargets.push_back(std::move(target));
      }
    }
    QUERY::SQueryRun run;
    run.selection = MakeSelection(msLevels, scans, rtStart, rtEnd);
    run.nMode = ModeOf(mode);
    run.nThreads = threads;
    const std::vector<QUERY::STrace> vecTraces = QUERY::ComputeXics(path, vecTargets, eAggregate, run);
    Rcpp::List result(vecTraces.size());
    for (size_t n = 0; n < vecTraces.size(); ++n) {
      Rcpp::List frame = TraceFrame(vecTraces[n]);
      frame["mz"] = vecTargets[n].dMz;
      result[static_cast<R_xlen_t>(n)] = frame;
    }
    return result;
  });
}

// [[Rcpp::export(.verify)]]
Rcpp::List Verify(const std::string& path) {
  return Guarded([&] {
    const PELIDOR::SVerification verification = PELIDOR::VerifyAnalysis(path);
    const char* pszVerdict = verification.eVerdict == PELIDOR::EVerdict::Clean                ? "clean"
                             : verification.eVerdict == PELIDOR::EVerdict::DamagedButReadable ? "damaged"
                                                                                               : "unreadable";
    std::vector<std::string> vecProblems;
    if (!verification.report.bOpened) vecProblems.push_back(verification.report.strOpenError);
    vecProblems.insert(vecProblems.end(), verification.report.vecDamage.begin(), verification.report.vecDamage.end());
    if (!verification.bAnalysisOpens && !verification.strAnalysisError.empty())
      vecProblems.push_back(verification.strAnalysisError);
    Rcpp::CharacterVector problems(vecProblems.size());
    for (size_t n = 0; n < vecProblems.size(); ++n) problems[static_cast<R_xlen_t>(n)] = Utf8(vecProblems[n]);
    return Rcpp::List::create(Rcpp::Named("path") = Utf8(path), Rcpp::Named("file") = Utf8(verification.report.strFile),
                              Rcpp::Named("verdict") = pszVerdict, Rcpp::Named("problems") = problems,
                              Rcpp::Named("sessions") = static_cast<double>(verification.report.nSessions),
                              Rcpp::Named("blocks") = static_cast<double>(verification.report.nBlocks),
                              Rcpp::Named("spectra") = verification.bAnalysisOpens ? verification.nSpectra : NA_INTEGER);
  });
}

// The floor of the benchmark: a C++ client of the access layer reading the arrays of the mode of
// every spectrum one after another. Returns the points read.
// [[Rcpp::export(.readAllThroughAccess)]]
double ReadAllThroughAccess(const std::string& path, const std::string& mode) {
  return Guarded([&] {
    const int nMode = ModeOf(mode);
    CRAnalysis analysis(path);
    double dPoints = 0;
    std::vector<double> vecMz, vecIntensity;
    for (int32_t nIndex = 0; nIndex < analysis.Count(); ++nIndex) {
      vecMz.clear();
      vecIntensity.clear();
      analysis.Spectra().GetXYValuesForSpectrum(nMode, nIndex, &vecMz, &vecIntensity);
      dPoints += static_cast<double>(vecMz.size());
    }
    return dPoints;
  });
}

// A second floor: the same loop, each spectrum's arrays into a vector pair of its own that is
// kept, as a reader handing every spectrum to its caller must (the memory of all of them is
// new, page by page). Returns the points read.
// [[Rcpp::export(.readAllMaterialised)]]
double ReadAllMaterialised(const std::string& path, const std::string& mode) {
  return Guarded([&] {
    const int nMode = ModeOf(mode);
    CRAnalysis analysis(path);
    double dPoints = 0;
    std::vector<std::pair<std::vector<double>, std::vector<double>>> vecSpectra(static_cast<size_t>(analysis.Count()));
    for (int32_t nIndex = 0; nIndex < analysis.Count(); ++nIndex) {
      auto& [vecMz, vecIntensity] = vecSpectra[static_cast<size_t>(nIndex)];
      analysis.Spectra().GetXYValuesForSpectrum(nMode, nIndex, &vecMz, &vecIntensity);
      dPoints += static_cast<double>(vecMz.size());
    }
    return dPoints;
  });
}

// [[Rcpp::export(.count)]]
int Count(SEXP xp) {
  return Guarded([&] { return Open(xp).Count(); });
}
