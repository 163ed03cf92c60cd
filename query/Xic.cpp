#include "query/Xic.h"

#include <algorithm>
#include <cmath>

#include "query/QueryError.h"
#include "query/QueryPass.h"

namespace ZENIT::QUERY {

namespace {

constexpr int32_t FULL_SCAN_LEVEL = 1;

// Which spectra of the selection a target covers.
struct SCoverage {
  std::optional<int32_t> optMsLevel;  // none: every level the selection keeps
  std::optional<SRetentionTimeRange> optRetentionTime;

  bool Covers(int32_t nMsLevel, double dRetentionTime) const noexcept {
    return (!optMsLevel || *optMsLevel == nMsLevel) &&
           (!optRetentionTime || optRetentionTime->Contains(dRetentionTime));
  }
};

// The run's selection narrowed to what some target covers, so spectra no target wants are not
// decoded: the MS levels of the targets, and the span of their time windows when every target
// has one.
SSpectrumSelection NarrowedSelection(const SSpectrumSelection& selection, const std::vector<SCoverage>& vecCoverage) {
  SSpectrumSelection narrowed = selection;
  bool bEveryLevelGiven = true;
  std::vector<CIntegerSet::SRange> vecLevels;
  for (const SCoverage& coverage : vecCoverage) {
    if (coverage.optMsLevel) vecLevels.push_back({*coverage.optMsLevel, *coverage.optMsLevel});
    else bEveryLevelGiven = false;
  }
  if (bEveryLevelGiven) {
    std::vector<CIntegerSet::SRange> vecKept;
    for (const CIntegerSet::SRange& level : vecLevels)
      if (!selection.optMsLevels || selection.optMsLevels->Contains(level.nFirst)) vecKept.push_back(level);
    // An empty set selects nothing, which is right: no target's level is in the selection.
    narrowed.optMsLevels = CIntegerSet(std::move(vecKept));
  }
  bool bEveryWindowGiven = true;
  double dStart = INFINITY, dEnd = -INFINITY;
  for (const SCoverage& coverage : vecCoverage) {
    if (!coverage.optRetentionTime) {
      bEveryWindowGiven = false;
      break;
    }
    dStart = std::min(dStart, coverage.optRetentionTime->dStart);
    dEnd = std::max(dEnd, coverage.optRetentionTime->dEnd);
  }
  if (bEveryWindowGiven) {
    if (selection.optRetentionTime) {
      dStart = std::max(dStart, selection.optRetentionTime->dStart);
      dEnd = std::min(dEnd, selection.optRetentionTime->dEnd);
    }
    // Built directly: a span that closed to nothing selects nothing instead of being refused.
    narrowed.optRetentionTime = SRetentionTimeRange{dStart, dEnd};
  }
  return narrowed;
}

}  // namespace

std::vector<STrace> ComputeXics(const std::string& strPath, const std::vector<SXicTarget>& vecTargets,
                                EXicAggregate eAggregate, const SQueryRun& run) {
  if (vecTargets.empty()) throw CQueryError("no target: give at least one m/z");
  std::vector<SCoverage> vecCoverage(vecTargets.size());
  std::vector<STrace> vecTraces(vecTargets.size());
  for (size_t i = 0; i < vecTargets.size(); ++i) {
    vecCoverage[i].optMsLevel = vecTargets[i].optMsLevel;
    // Nothing said about the level, by the target or the selection: full scans, as usual for XICs.
    if (!vecCoverage[i].optMsLevel && !run.selection.optMsLevels) vecCoverage[i].optMsLevel = FULL_SCAN_LEVEL;
    vecCoverage[i].optRetentionTime = vecTargets[i].optRetentionTime;
    vecTraces[i].strName = vecTargets[i].DisplayName();
  }
  const std::vector<int32_t> vecIndices = SelectSpectra(strPath, NarrowedSelection(run.selection, vecCoverage));
  const CXicMatcher matcher(vecTargets, eAggregate);
  RunQueryPass(
      strPath, run, vecIndices,
      [&matcher](BATCH::SBatchSpectrum& spectrum) {
        spectrum.vecReduced.resize(matcher.TargetCount());
        matcher.Match(spectrum.vecMz, spectrum.vecIntensity, spectrum.vecReduced);
      },
      [&](const BATCH::SBatchSpectrum& spectrum) {
        const int32_t nMsLevel = spectrum.nMsmsLevel + 1;
        for (size_t i = 0; i < vecTraces.size(); ++i)
          if (vecCoverage[i].Covers(nMsLevel, spectrum.dRetentionTime))
            vecTraces[i].Append(spectrum.nIndex, spectrum.dRetentionTime, spectrum.vecReduced[i]);
      });
  return vecTraces;
}

}  // namespace ZENIT::QUERY
