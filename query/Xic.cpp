#include "query/Xic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "platform/Memory.h"
#include "query/QueryError.h"
#include "query/QueryPass.h"

namespace ZENIT::QUERY {

namespace {

constexpr int32_t FULL_SCAN_LEVEL = 1;

// Spectra whose values are gathered before they are appended to the traces: the block's values
// (spectra x targets doubles) stay in the core's cache for a few thousand targets, and the rows
// a target's values are read from while appending it fit the fastest cache.
constexpr size_t XIC_BLOCK_SPECTRA = 64;
// Values of a row of the block in one cache line.
constexpr size_t XIC_TILE_TARGETS = 8;

struct SBlockSpectrum {
  int32_t nIndex;
  int32_t nMsLevel;
  double dRetentionTime;
};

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
  const CQueryAnalysis analysis(strPath, run);
  const std::vector<int32_t> vecIndices = analysis.Select(NarrowedSelection(run.selection, vecCoverage));
  const CXicMatcher matcher(vecTargets, eAggregate);
  const size_t nTargets = vecTargets.size();
  // Targets that cover the same spectra (the same level and window; usually all of them) form a
  // class: which spectra of a block it covers is worked out once per class.
  std::vector<size_t> vecClassOf(nTargets);
  std::vector<SCoverage> vecClasses;
  std::map<std::tuple<int32_t, bool, double, double>, size_t> mapClasses;  // by level and window
  for (size_t t = 0; t < nTargets; ++t) {
    const SCoverage& coverage = vecCoverage[t];
    const auto key = std::make_tuple(coverage.optMsLevel.value_or(0), coverage.optRetentionTime.has_value(),
                                     coverage.optRetentionTime ? coverage.optRetentionTime->dStart : 0.0,
                                     coverage.optRetentionTime ? coverage.optRetentionTime->dEnd : 0.0);
    const auto [it, bNew] = mapClasses.try_emplace(key, vecClasses.size());
    if (bNew) vecClasses.push_back(coverage);
    vecClassOf[t] = it->second;
  }
  // The traces of a class share its axis. A class without a window covers (nearly) every
  // spectrum read: its arrays are sized once, so that memory is the output, not the output and
  // the slack of growing it.
  std::vector<std::shared_ptr<STraceAxis>> vecAxes(vecClasses.size());
  for (size_t c = 0; c < vecClasses.size(); ++c) {
    vecAxes[c] = std::make_shared<STraceAxis>();
    if (vecClasses[c].optRetentionTime) continue;
    vecAxes[c]->vecIndex.reserve(vecIndices.size());
    vecAxes[c]->vecRetentionTime.reserve(vecIndices.size());
  }
  for (size_t t = 0; t < nTargets; ++t) vecTraces[t].spAxis = vecAxes[vecClassOf[t]];
  // Targets that all cover every spectrum read (no time windows, one MS level; the usual XIC):
  // each trace has a value for every spectrum, so all of them are one array, target after target,
  // made whole at once. Otherwise each trace's array grows as its spectra come.
  const bool bDense = vecClasses.size() == 1 && !vecClasses[0].optRetentionTime;
  const size_t nRows = vecIndices.size();
  const auto spDense = std::make_shared<std::vector<double>>();
  if (bDense) {
    // Fresh memory for a large result is faulted in page by page as it is first written; asked
    // before the zeros are, huge pages make that a fault per 2 MiB.
    spDense->reserve(nTargets * nRows);
    PLATFORM::AdviseHugePages(spDense->data(), spDense->capacity() * sizeof(double));
    spDense->resize(nTargets * nRows);
  }
  std::vector<std::vector<double>> vecOwn(bDense ? 0 : nTargets);
  std::vector<size_t> vecHeld(nTargets, 0);  // values written per trace
  const auto finish = [&] {
    for (size_t t = 0; t < nTargets; ++t) {
      if (bDense) vecTraces[t].ShareValues(spDense, t * nRows, vecHeld[t]);
      else vecTraces[t].ShareValues(std::make_shared<std::vector<double>>(std::move(vecOwn[t])), 0, vecHeld[t]);
    }
    return std::move(vecTraces);
  };
  // Peak lists against dense traces: most windows hold no point, and each spectrum writes only
  // its values that are not 0, straight into the array.
  if (run.nMode == QUERY_MODE_LINE && bDense) {
    STraceAxis& axis = *vecAxes[0];
    double* const pValues = spDense->data();
    size_t nRow = 0;
    RunQueryPass(
        analysis, run, vecIndices,
        [&matcher](BATCH::SBatchSpectrum& spectrum) {
          matcher.MatchNonZero(spectrum.vecMz, spectrum.vecIntensity, spectrum.vecReducedAt, spectrum.vecReduced);
        },
        [&](const BATCH::SBatchSpectrum& spectrum) {
          // The selection was narrowed to what the targets cover: this holds for every spectrum.
          if (!vecClasses[0].Covers(spectrum.nMsmsLevel + 1, spectrum.dRetentionTime)) return;
          axis.vecIndex.push_back(spectrum.nIndex);
          axis.vecRetentionTime.push_back(spectrum.dRetentionTime);
          for (size_t i = 0; i < spectrum.vecReducedAt.size(); ++i)
            pValues[spectrum.vecReducedAt[i] * nRows + nRow] = spectrum.vecReduced[i];
          ++nRow;
        });
    std::fill(vecHeld.begin(), vecHeld.end(), nRow);
    return finish();
  }
  // Values are gathered for a block of spectra, then appended target by target: appending each
  // spectrum's value to every trace at once would touch three arrays per target for every
  // spectrum, thousands of far-apart places, and cost more than the matching itself.
  std::vector<SBlockSpectrum> vecBlock;
  vecBlock.reserve(XIC_BLOCK_SPECTRA);
  std::vector<double> vecBlockValues(XIC_BLOCK_SPECTRA * nTargets);
  std::vector<std::vector<size_t>> vecCovered(vecClasses.size());  // per class, positions in the block
  // Values of the block: target t's for the block's spectrum b at b * nTargets + t.
  const auto flush = [&] {
    for (size_t c = 0; c < vecClasses.size(); ++c) {
      std::vector<size_t>& vecSlots = vecCovered[c];
      STraceAxis& axis = *vecAxes[c];
      vecSlots.clear();
      for (size_t b = 0; b < vecBlock.size(); ++b) {
        if (!vecClasses[c].Covers(vecBlock[b].nMsLevel, vecBlock[b].dRetentionTime)) continue;
        vecSlots.push_back(b);
        axis.vecIndex.push_back(vecBlock[b].nIndex);
        axis.vecRetentionTime.push_back(vecBlock[b].dRetentionTime);
      }
    }
    // The block's columns go to the traces in tiles of as many targets as one cache line holds
    // values of a row: every row is read once per tile, not once per target.
    const size_t nBlock = vecBlock.size();
    for (size_t t0 = 0; t0 < nTargets; t0 += XIC_TILE_TARGETS) {
      const size_t nTile = std::min(XIC_TILE_TARGETS, nTargets - t0);
      std::array<double*, XIC_TILE_TARGETS> arrOut{};
      bool bWhole = true;  // every target of the tile covers every spectrum of the block
      for (size_t k = 0; k < nTile; ++k) {
        const size_t t = t0 + k;
        const size_t nCovered = vecCovered[vecClassOf[t]].size();
        if (bDense) {
          arrOut[k] = spDense->data() + t * nRows + vecHeld[t];
        } else {
          vecOwn[t].resize(vecHeld[t] + nCovered);
          arrOut[k] = vecOwn[t].data() + vecHeld[t];
        }
        vecHeld[t] += nCovered;
        bWhole = bWhole && nCovered == nBlock;
      }
      const double* pTile = vecBlockValues.data() + t0;
      if (bWhole) {
        for (size_t b = 0; b < nBlock; ++b)
          for (size_t k = 0; k < nTile; ++k) arrOut[k][b] = pTile[b * nTargets + k];
        continue;
      }
      for (size_t k = 0; k < nTile; ++k) {
        const std::vector<size_t>& vecSlots = vecCovered[vecClassOf[t0 + k]];
        for (size_t i = 0; i < vecSlots.size(); ++i) arrOut[k][i] = pTile[vecSlots[i] * nTargets + k];
      }
    }
    vecBlock.clear();
  };
  RunQueryPass(
      analysis, run, vecIndices,
      [&matcher](BATCH::SBatchSpectrum& spectrum) {
        spectrum.vecReduced.resize(matcher.TargetCount());
        matcher.Match(spectrum.vecMz, spectrum.vecIntensity, spectrum.vecReduced);
      },
      [&](const BATCH::SBatchSpectrum& spectrum) {
        // One row per spectrum, copied as it comes; the traces read it column by column.
        std::copy(spectrum.vecReduced.begin(), spectrum.vecReduced.end(),
                  vecBlockValues.begin() + static_cast<std::ptrdiff_t>(vecBlock.size() * nTargets));
        vecBlock.push_back({spectrum.nIndex, spectrum.nMsmsLevel + 1, spectrum.dRetentionTime});
        if (vecBlock.size() == XIC_BLOCK_SPECTRA) flush();
      });
  flush();
  return finish();
}

}  // namespace ZENIT::QUERY
