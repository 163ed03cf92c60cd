/*
 * Checks ComputeXics against a plain reference computation that walks every spectrum and every
 * peak. The comparison runs over both spectrum modes, two target sets, two selections, both
 * aggregates and one or three threads. Names, indices and retention times must match, and
 * intensities must match bit for bit. Other tests cover a selection that matches nothing, a target
 * whose MS level is absent, refused input, and a progress callback that must never fall and must
 * end at its total.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "access/AccessConstants.h"
#include "access/RIXOExceptions.h"
#include "query/QueryError.h"
#include "query/Xic.h"
#include "tests/platform/TempDir.h"
#include "tests/query/QueryTestSupport.h"

namespace ZENIT::QUERY {
namespace {

using namespace CORVANEACCESS;

// The traces computed the plain way: every spectrum the target covers, every point tested.
std::vector<STrace> PlainXics(const std::vector<TEST::SReferenceSpectrum>& vecSpectra,
                              const std::vector<SXicTarget>& vecTargets, const SSpectrumSelection& selection,
                              EXicAggregate eAggregate) {
  // One trace per target, in target order, so each expected trace lines up by index with the trace
  // ComputeXics returns for the same target.
  std::vector<STrace> vecTraces;
  for (const SXicTarget& target : vecTargets) {
    STrace trace;
    trace.strName = target.DisplayName();
    // The window runs from dMz - h to dMz + h, with h = HalfWidth(dMz); the test below drops only
    // points strictly outside it, so points on either bound count.
    const double dLow = target.dMz - target.tolerance.HalfWidth(target.dMz);
    const double dHigh = target.dMz + target.tolerance.HalfWidth(target.dMz);
    for (const TEST::SReferenceSpectrum& s : vecSpectra) {
      if (!selection.Matches({s.nIndex, s.nMsLevel, s.dRetentionTime, s.vecPrecursors})) continue;
      // A target's own MS level wins. Without one, a selection that names levels lets each
      // spectrum's own level pass. Otherwise only MS1 counts. So under 'levels' the base targets
      // take both MS1 and MS2 spectra, while 'fragment' takes MS2 only.
      const int32_t nLevel = target.optMsLevel ? *target.optMsLevel : selection.optMsLevels ? s.nMsLevel : 1;
      if (s.nMsLevel != nLevel) continue;
      // The target's retention window applies on top of the selection, so the 'windowed' trace has
      // fewer points than the others.
      if (target.optRetentionTime && !target.optRetentionTime->Contains(s.dRetentionTime)) continue;
      // A covered spectrum with no point in the window still appends a point with value 0, so a
      // trace has one entry per covered spectrum.
      double dValue = 0.0;
      bool bFirst = true;
      for (size_t i = 0; i < s.vecMz.size(); ++i) {
        if (s.vecMz[i] < dLow || s.vecMz[i] > dHigh) continue;
        // Sum adds intensities in peak order. Max starts from the first in-window intensity rather
        // than from 0, then keeps the larger of each further one. The order of additions is what
        // makes the bit-for-bit comparison hold.
        dValue = eAggregate == EXicAggregate::Sum ? dValue + s.vecIntensity[i]
                 : bFirst                         ? s.vecIntensity[i]
                                                  : std::max(dValue, s.vecIntensity[i]);
        bFirst = false;
      }
      trace.Append(s.nIndex, s.dRetentionTime, dValue);
    }
    vecTraces.push_back(std::move(trace));
  }
  return vecTraces;
}

// The size assertion returns early on a mismatch, so the loop never indexes past the shorter
// vector.
void ExpectSameTraces(const std::vector<STrace>& vecGot, const std::vector<STrace>& vecExpected,
                      const std::string& strWhere) {
  ASSERT_EQ(vecGot.size(), vecExpected.size()) << strWhere;
  for (size_t i = 0; i < vecGot.size(); ++i) {
    EXPECT_EQ(vecGot[i].strName, vecExpected[i].strName) << strWhere;
    EXPECT_EQ(vecGot[i].Index(), vecExpected[i].Index()) << strWhere << ", trace " << i;
    EXPECT_EQ(vecGot[i].RetentionTime(), vecExpected[i].RetentionTime()) << strWhere << ", trace " << i;
    // Bit for bit: the same points added in the same order.
    EXPECT_TRUE(std::ranges::equal(vecGot[i].Intensity(), vecExpected[i].Intensity())) << strWhere << ", trace " << i;
  }
}

TEST(Xic, EqualsThePlainComputationForAnyThreadCountModeAndAggregate) {
  ::ZENIT::TEST::CTempDir dir;
  const std::string strPath = TEST::WriteQueryAnalysis(dir / "run.d");
  // Line-mode reads pick the base-peak m/z values used as targets in both modes.
  const std::vector<TEST::SReferenceSpectrum> vecLine = TEST::ReadReference(strPath, SPECTRUM_MODE_LINE);
  // Targets at peaks that are there (the base peaks of a few spectra of each level), one beside
  // every peak, one with a window and one of MS2.
  std::vector<SXicTarget> vecTargets;
  // Spectra 0 and 4 get a 0.3 Da window, spectra 9 and 21 (odd i) get 20 ppm.
  for (size_t i : {0u, 4u, 9u, 21u}) {
    const auto& s = vecLine[i];
    // max_element returns the first of equal maxima, so the base peak index is well defined.
    const size_t nBase = static_cast<size_t>(
        std::max_element(s.vecIntensity.begin(), s.vecIntensity.end()) - s.vecIntensity.begin());
    // Profile points lie a tenth of a unit apart: a Da window finds the peak in both modes.
    const STolerance tolerance = i % 2 ? STolerance{20, EToleranceUnit::Ppm} : STolerance{0.3, EToleranceUnit::Da};
    vecTargets.push_back({s.vecMz.at(nBase), tolerance, {}, {}, "base " + std::to_string(i)});
  }
  // An empty name leaves DisplayName to name the trace from its m/z.
  vecTargets.push_back({5000.0, {0.5, EToleranceUnit::Da}, {}, {}, {}});
  // Reuses the first base peak's m/z with a wider 1.5 Da window, limited to the retention times of
  // spectra 5 through 20.
  vecTargets.push_back({vecTargets[0].dMz, {1.5, EToleranceUnit::Da},
                        SRetentionTimeRange{vecLine[5].dRetentionTime, vecLine[20].dRetentionTime}, {}, "windowed"});
  // Uses the second base peak's m/z but only in MS2 spectra.
  vecTargets.push_back({vecTargets[1].dMz, {0.5, EToleranceUnit::Da}, {}, 2, "fragment"});

  // The same without the window and the MS2 target: targets that all cover the same spectra,
  // whose peak-list values go straight into the traces.
  std::vector<SXicTarget> vecAlike(vecTargets.begin(), vecTargets.begin() + 5);

  // 'all' is the default selection. 'levels' takes MS levels 1-2 and scans 3-25, which also makes
  // level-less targets follow each spectrum's level.
  SSpectrumSelection all;
  SSpectrumSelection levels;
  levels.optMsLevels = CIntegerSet::Parse("1-2");
  levels.optScans = CIntegerSet::Parse("3-25");
  // That makes 2 modes × 2 target sets × 2 selections × 2 aggregates × 2 thread counts, or 32
  // ComputeXics calls, each compared with the plain result.
  for (int nMode : {SPECTRUM_MODE_LINE, SPECTRUM_MODE_PROFILE}) {
    const std::vector<TEST::SReferenceSpectrum> vecSpectra = TEST::ReadReference(strPath, nMode);
    for (const std::vector<SXicTarget>* pTargets : {&vecTargets, &vecAlike}) {
      for (const SSpectrumSelection* pSelection : {&all, &levels}) {
        for (EXicAggregate eAggregate : {EXicAggregate::Sum, EXicAggregate::Max}) {
          const std::vector<STrace> vecExpected = PlainXics(vecSpectra, *pTargets, *pSelection, eAggregate);
          // The found peaks are found.
          EXPECT_GT(std::ranges::max(vecExpected[0].Intensity()), 0.0);
          for (int nThreads : {1, 3}) {
            SQueryRun run;
            run.selection = *pSelection;
            run.nMode = nMode;
            run.nThreads = nThreads;
            const std::string strWhere =
                "mode " + std::to_string(nMode) + (pTargets == &vecAlike ? ", alike targets" : ", all targets") +
                (pSelection == &all ? ", all" : ", levels") + (eAggregate == EXicAggregate::Sum ? ", sum, " : ", max, ") +
                std::to_string(nThreads) + " threads";
            ExpectSameTraces(ComputeXics(strPath, *pTargets, eAggregate, run), vecExpected, strWhere);
          }
        }
      }
    }
  }
}

TEST(Xic, ASelectionThatMatchesNothingGivesEmptyTracesAndNoTargetIsRefused) {
  ::ZENIT::TEST::CTempDir dir;
  // Six spectra only.
  const std::string strPath = TEST::WriteQueryAnalysis(dir / "run.d", 6);
  const std::vector<SXicTarget> vecTargets = {{500.0, {10, EToleranceUnit::Ppm}, {}, {}, {}},
                                              {600.0, {10, EToleranceUnit::Ppm}, {}, 7, {}}};
  SQueryRun run;
  // A window starting at 100000 with no upper end matches none of these spectra, as the empty
  // first trace below requires.
  run.selection.optRetentionTime = SRetentionTimeRange{100000, INFINITY};
  std::vector<STrace> vecTraces = ComputeXics(strPath, vecTargets, EXicAggregate::Sum, run);
  ASSERT_EQ(vecTraces.size(), 2u);
  EXPECT_EQ(vecTraces[0].Size(), 0u);
  // The unnamed target's trace is named from its m/z: "500".
  EXPECT_EQ(vecTraces[0].strName, "500");
  // MS level 7 exists nowhere; the other target still has its trace.
  vecTraces = ComputeXics(strPath, vecTargets, EXicAggregate::Sum, SQueryRun{});
  EXPECT_EQ(vecTraces[0].Size(), 2u);  // the full scans of six spectra in MS1, MS2, MS3 turns
  EXPECT_EQ(vecTraces[1].Size(), 0u);

  // An empty target list is refused with CQueryError. A missing analysis raises the access layer's
  // exception instead.
  EXPECT_THROW(ComputeXics(strPath, {}, EXicAggregate::Sum, SQueryRun{}), CQueryError);
  EXPECT_THROW(ComputeXics(dir / "missing.d", vecTargets, EXicAggregate::Sum, SQueryRun{}),
               CORVANEACCESS::RIXOBaseException);
}

TEST(Xic, TellsItsProgressUpToTheSpectraItReads) {
  ::ZENIT::TEST::CTempDir dir;
  // 200 spectra and two threads, so progress reports can come from more than one worker.
  const std::string strPath = TEST::WriteQueryAnalysis(dir / "run.d", 200);
  SQueryRun run;
  run.nThreads = 2;
  int64_t nLastDone = -1, nLastTotal = -1;
  bool bMonotone = true;
  // Keeps only the last report and whether nDone ever went down.
  run.fnProgress = [&](int64_t nDone, int64_t nTotal) {
    bMonotone = bMonotone && nDone >= nLastDone;
    nLastDone = nDone;
    nLastTotal = nTotal;
  };
  const std::vector<STrace> vecTraces =
      ComputeXics(strPath, {{500.0, {10, EToleranceUnit::Ppm}, {}, {}, {}}}, EXicAggregate::Sum, run);
  EXPECT_TRUE(bMonotone);
  // The last report says done equals total, and that total is the trace's point count.
  EXPECT_EQ(nLastDone, nLastTotal);
  EXPECT_EQ(static_cast<size_t>(nLastTotal), vecTraces[0].Size());
}

}  // namespace
}  // namespace ZENIT::QUERY
