#include "query/Xic.h"

#include <algorithm>
#include <cmath>

#include "query/QueryError.h"
#include "query/QueryPass.h"

namespace ZENIT::QUERY {

namespace {

constexpr int32_t FULL_SCAN_LEVEL = 1;

// Spectra whose values are gathered before they are appended to the traces: the block's values
// (spectra x targets doubles) stay in the core's cache for a few thousand targets.
constexpr size_t XIC_BLOCK_SPECTRA = 64;

struct SBlockSpectrum {
  int32_t nIndex;
  int32_t nMsLevel;
  double dRetentionTime;
};

// Which spectra of the selection a target covers.
struct SCoverage {
  std::optional<int32_t> optMsLevel;  // none: every level the selection keeps
  std::optional<SRetentionTimeRange> optRetentionTime;

  bool SameAs(const SCoverage& other) const noexcept {
    return optMsLevel == other.optMsLevel && optRetentionTime.has_value() == other.optRetentionTime.has_value() &&
           (!optRetentionTime || (optRetentionTime->dStart == other.optRetentionTime->dStart &&
                                  optRetentionTime->dEnd == other.optRetentionTime->dEnd));
  }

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
  const CQueryAnalysis analysis(strPath, run);
  const std::vector<int32_t> vecIndices = analysis.Select(NarrowedSelection(run.selection, vecCoverage));
  // A target without a window covers (nearly) every spectrum read: its arrays are sized once, so
  // memory is the output, not the output and the slack of growing it.
  for (size_t i = 0; i < vecTraces.size(); ++i) {
    if (vecCoverage[i].optRetentionTime) continue;
    vecTraces[i].vecIndex.reserve(vecIndices.size());
    vecTraces[i].vecRetentionTime.reserve(vecIndices.size());
    vecTraces[i].vecIntensity.reserve(vecIndices.size());
  }
  const CXicMatcher matcher(vecTargets, eAggregate);
  const size_t nTargets = vecTargets.size();
  // Values are gathered for a block of spectra, then appended target by target: appending each
  // spectrum's value to every trace at once would touch three arrays per target for every
  // spectrum, thousands of far-apart places, and cost more than the matching itself.
  std::vector<SBlockSpectrum> vecBlock;
  vecBlock.reserve(XIC_BLOCK_SPECTRA);
  std::vector<double> vecBlockValues(XIC_BLOCK_SPECTRA * nTargets);
  // Targets that cover the same spectra (the same level and window; usually all of them) form a
  // class: which spectra of a block it covers is worked out once per class.
  std::vector<size_t> vecClassOf(nTargets);
  std::vector<SCoverage> vecClasses;
  for (size_t t = 0; t < nTargets; ++t) {
    size_t c = 0;
    while (c < vecClasses.size() && !vecClasses[c].SameAs(vecCoverage[t])) ++c;
    if (c == vecClasses.size()) vecClasses.push_back(vecCoverage[t]);
    vecClassOf[t] = c;
  }
  struct SCovered {
    std::vector<size_t> vecSlots;  // positions in the block
    std::vector<int32_t> vecIndex;
    std::vector<double> vecRetentionTime;
  };
  std::vector<SCovered> vecCovered(vecClasses.size());
  // Values of the block: target t's for the block's spectrum b at t * XIC_BLOCK_SPECTRA + b.
  const auto flush = [&] {
    for (size_t c = 0; c < vecClasses.size(); ++c) {
      SCovered& covered = vecCovered[c];
      covered.vecSlots.clear();
      covered.vecIndex.clear();
      covered.vecRetentionTime.clear();
      for (size_t b = 0; b < vecBlock.size(); ++b) {
        if (!vecClasses[c].Covers(vecBlock[b].nMsLevel, vecBlock[b].dRetentionTime)) continue;
        covered.vecSlots.push_back(b);
        covered.vecIndex.push_back(vecBlock[b].nIndex);
        covered.vecRetentionTime.push_back(vecBlock[b].dRetentionTime);
      }
    }
    for (size_t t = 0; t < nTargets; ++t) {
      const SCovered& covered = vecCovered[vecClassOf[t]];
      STrace& trace = vecTraces[t];
      trace.vecIndex.insert(trace.vecIndex.end(), covered.vecIndex.begin(), covered.vecIndex.end());
      trace.vecRetentionTime.insert(trace.vecRetentionTime.end(), covered.vecRetentionTime.begin(),
                                    covered.vecRetentionTime.end());
      const auto itValues = vecBlockValues.begin() + static_cast<std::ptrdiff_t>(t * XIC_BLOCK_SPECTRA);
      if (covered.vecSlots.size() == vecBlock.size())
        trace.vecIntensity.insert(trace.vecIntensity.end(), itValues,
                                  itValues + static_cast<std::ptrdiff_t>(vecBlock.size()));
      else
        for (size_t nSlot : covered.vecSlots) trace.vecIntensity.push_back(itValues[static_cast<std::ptrdiff_t>(nSlot)]);
    }
    vecBlock.clear();
  };
  RunQueryPass(
      strPath, run, vecIndices,
      [&matcher](BATCH::SBatchSpectrum& spectrum) {
        spectrum.vecReduced.resize(matcher.TargetCount());
        matcher.Match(spectrum.vecMz, spectrum.vecIntensity, spectrum.vecReduced);
      },
      [&](const BATCH::SBatchSpectrum& spectrum) {
        // Target-major, so that a target's values of the block lie together when appended.
        const size_t nSlot = vecBlock.size();
        for (size_t t = 0; t < nTargets; ++t) vecBlockValues[t * XIC_BLOCK_SPECTRA + nSlot] = spectrum.vecReduced[t];
        vecBlock.push_back({spectrum.nIndex, spectrum.nMsmsLevel + 1, spectrum.dRetentionTime});
        if (vecBlock.size() == XIC_BLOCK_SPECTRA) flush();
      });
  flush();
  return vecTraces;
}

}  // namespace ZENIT::QUERY
