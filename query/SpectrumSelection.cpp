/*
 * Decides which spectra of an analysis a query reads. SSpectrumSelection holds optional criteria
 * that must all hold. SelectSpectra walks spectrum indices in order and tests the cheap
 * scan-number check first. It reads a spectrum's level, time or precursors from ISpectra only when
 * a criterion needs them, then hands them to Matches. The path overload opens the analysis and its
 * spectra interface only for the walk.
 */
#include "query/SpectrumSelection.h"

#include <cmath>
#include <memory>

#include "access/AccessInterfaces.h"
#include "query/NumberParsing.h"
#include "query/QueryError.h"

namespace ZENIT::QUERY {

using namespace CORVANEACCESS;

bool SSpectrumSelection::SelectsAll() const noexcept {
  return !optMsLevels && !optScans && !optRetentionTime && !optPrecursor;
}

bool SSpectrumSelection::NeedsSpectrumInfo() const noexcept {
  return optMsLevels || optRetentionTime || optPrecursor;
}

// No scan set means every scan number matches.
bool SSpectrumSelection::MatchesScan(int64_t nScan) const noexcept { return !optScans || optScans->Contains(nScan); }

bool SSpectrumSelection::Matches(const SSpectrumInfo& info) const noexcept {
  // Matches checks the scan number again, so it also holds on its own; the 0-based index becomes
  // the 1-based scan number.
  if (!MatchesScan(int64_t{info.nIndex} + 1)) return false;
  if (optMsLevels && !optMsLevels->Contains(info.nMsLevel)) return false;
  if (optRetentionTime && !optRetentionTime->Contains(info.dRetentionTime)) return false;
  if (optPrecursor) {
    // A ppm tolerance scales with the filter's m/z: 10ppm around 500 gives a half width of 0.005,
    // so precursors from 499.995 to 500.005 match.
    const double dHalfWidth = optPrecursor->tolerance.HalfWidth(optPrecursor->dMz);
    bool bFound = false;
    for (double dPrecursor : info.vecPrecursors)
      bFound = bFound || std::fabs(dPrecursor - optPrecursor->dMz) <= dHalfWidth;
    // A spectrum with no precursors never passes a precursor filter.
    if (!bFound) return false;
  }
  return true;
}

double ParseMz(std::string_view svText) {
  double dMz = 0;
  // !(dMz > 0) rejects zero and negative values after the finiteness test.
  if (!ReadDouble(Trimmed(svText), dMz) || !std::isfinite(dMz) || !(dMz > 0))
    throw CQueryError("m/z " + Quoted(svText) + " is not a number above zero");
  return dMz;
}

std::vector<int32_t> SelectSpectra(ISpectra& spectra, int32_t nCount, const SSpectrumSelection& selection) {
  std::vector<int32_t> vecIndices;
  int32_t nEnd = nCount;
  // A scan set that ends early ends the walk there: "1-10" of a long analysis reads ten.
  if (selection.optScans && selection.optScans->Last() < nEnd) nEnd = static_cast<int32_t>(selection.optScans->Last());
  // Since scans run to Last(), indices below Last() cover them all; nEnd is exclusive.
  const bool bNeedsInfo = selection.NeedsSpectrumInfo();
  SSpectrumInfo info;
  for (int32_t i = 0; i < nEnd; ++i) {
    if (!selection.MatchesScan(int64_t{i} + 1)) continue;
    if (bNeedsInfo) {
      info.nIndex = i;
      // The access layer's level is one lower: adding 1 makes a full scan level 1, as the
      // selection's MS levels count.
      info.nMsLevel = spectra.GetMSMSLevel(i) + 1;
      // Without a time criterion the time is left at 0 and Matches does not look at it.
      info.dRetentionTime = selection.optRetentionTime ? spectra.GetRetentionTime(i) : 0.0;
      // info is reused across spectra, but its precursors are only read when the filter that uses
      // them exists.
      if (selection.optPrecursor) info.vecPrecursors = spectra.GetParents(i);
      if (!selection.Matches(info)) continue;
    }
    vecIndices.push_back(i);
  }
  return vecIndices;
}

std::vector<int32_t> SelectSpectra(const std::string& strPath, const SSpectrumSelection& selection) {
  const std::unique_ptr<IAnalysis, void (*)(IAnalysis*)> pAnalysis(CreateAnalysisAccess(strPath),
                                                                   &DestroyAnalysisAccess);
  // pSpectra is declared after pAnalysis, so it is released through the analysis before the
  // analysis is destroyed.
  const auto release = [&pAnalysis](ISpectra* p) { pAnalysis->ReleaseSpectraInterface(p); };
  const std::unique_ptr<ISpectra, decltype(release)> pSpectra(pAnalysis->GetSpectraInterface(), release);
  const int32_t nCount = pSpectra->GetNumberOfSpectra();
  return SelectSpectra(*pSpectra, nCount, selection);
}

}  // namespace ZENIT::QUERY
