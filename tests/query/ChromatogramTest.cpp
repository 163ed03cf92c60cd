/*
 * Checks chromatogram computation: the TIC and BPC from ComputeChromatograms must equal sums and
 * maxima taken directly from the reference spectra, in line and profile mode, with and without an
 * MS-level filter, and with one and three threads. It also checks SummarizeSpectrum on small cases
 * and that CChromatogramBuilder turns one added spectrum into one TIC point and one BPC point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "access/AccessConstants.h"
#include "query/Chromatogram.h"
#include "tests/platform/TempDir.h"
#include "tests/query/QueryTestSupport.h"

namespace ZENIT::QUERY {
namespace {

using namespace CORVANEACCESS;

TEST(Chromatogram, TicAndBpcEqualThePlainSumsAndMaximaForAnyThreadCount) {
  ::ZENIT::TEST::CTempDir dir;
  const std::string strPath = TEST::WriteQueryAnalysis(dir / "run.d");
  SSpectrumSelection all;
  SSpectrumSelection fullScans;
  // Only spectra of MS level 1 match this selection.
  fullScans.optMsLevels = CIntegerSet::Parse("1");
  for (int nMode : {SPECTRUM_MODE_LINE, SPECTRUM_MODE_PROFILE}) {
    const std::vector<TEST::SReferenceSpectrum> vecSpectra = TEST::ReadReference(strPath, nMode);
    for (const SSpectrumSelection* pSelection : {&all, &fullScans}) {
      STrace tic, bpc;
      for (const TEST::SReferenceSpectrum& s : vecSpectra) {
        // The reference side applies the same selection to each spectrum, so both sides keep the
        // same spectra.
        if (!pSelection->Matches({s.nIndex, s.nMsLevel, s.dRetentionTime, s.vecPrecursors})) continue;
        double dSum = 0.0, dMax = 0.0;
        for (double d : s.vecIntensity) dSum += d;
        // The maximum starts from the first point, not from zero, so a spectrum whose intensities
        // are all negative gets its true highest value; an empty one keeps 0.
        for (size_t i = 0; i < s.vecIntensity.size(); ++i)
          if (i == 0 || s.vecIntensity[i] > dMax) dMax = s.vecIntensity[i];
        tic.Append(s.nIndex, s.dRetentionTime, dSum);
        bpc.Append(s.nIndex, s.dRetentionTime, dMax);
      }
      // More than five points keep the comparison from passing on a nearly empty trace.
      ASSERT_GT(tic.Size(), 5u);
      for (int nThreads : {1, 3}) {
        SQueryRun run;
        run.selection = *pSelection;
        run.nMode = nMode;
        run.nThreads = nThreads;
        const SChromatograms got = ComputeChromatograms(strPath, run);
        const std::string strWhere = "mode " + std::to_string(nMode) + ", " + std::to_string(nThreads) + " threads";
        EXPECT_EQ(got.tic.strName, "TIC");
        EXPECT_EQ(got.bpc.strName, "BPC");
        EXPECT_EQ(got.tic.Index(), tic.Index()) << strWhere;
        EXPECT_EQ(got.tic.RetentionTime(), tic.RetentionTime()) << strWhere;
        // Intensities must match exactly, so the sums cannot depend on the thread count.
        EXPECT_TRUE(std::ranges::equal(got.tic.Intensity(), tic.Intensity())) << strWhere;
        EXPECT_EQ(got.bpc.Index(), bpc.Index()) << strWhere;
        EXPECT_TRUE(std::ranges::equal(got.bpc.Intensity(), bpc.Intensity())) << strWhere;
      }
    }
  }
}

TEST(Chromatogram, ASpectrumSummaryNamesTheFirstHighestPointAndIsZeroWithoutPoints) {
  struct SCase {
    std::vector<double> vecMz, vecIntensity;
    SSpectrumSummary expected;
  } arrCases[] = {
      {{}, {}, {0, 0, 0, 0}},
      {{100, 200, 300}, {5, 9, 9}, {3, 23, 200, 9}},
      // Profiles dip below zero in the noise: the base peak is still the highest point.
      {{100, 200}, {-3, -1}, {2, -4, 200, -1}},
      {{100, 200, 300}, {1, 2}, {2, 3, 200, 2}},
  };
  // A summary holds the point count, the intensity sum, and the m/z and intensity of the first
  // highest point: intensities 5, 9, 9 give m/z 200; with fewer intensities than m/z values only
  // the pairs count, so 2 points with sum 3.
  for (const SCase& c : arrCases) {
    const SSpectrumSummary got = SummarizeSpectrum(c.vecMz, c.vecIntensity);
    EXPECT_EQ(got.nPoints, c.expected.nPoints);
    EXPECT_EQ(got.dTotalIonCurrent, c.expected.dTotalIonCurrent);
    EXPECT_EQ(got.dBasePeakMz, c.expected.dBasePeakMz);
    EXPECT_EQ(got.dBasePeakIntensity, c.expected.dBasePeakIntensity);
  }
  CChromatogramBuilder builder;
  // Intensities 1 and 3 give a TIC of 4 and a BPC of 3, both stored under spectrum index 4.
  builder.Add(4, 12.5, std::vector<double>{100, 200}, std::vector<double>{1, 3});
  const SChromatograms chromatograms = builder.Take();
  EXPECT_TRUE(std::ranges::equal(chromatograms.tic.Intensity(), std::vector<double>{4}));
  EXPECT_TRUE(std::ranges::equal(chromatograms.bpc.Intensity(), std::vector<double>{3}));
  EXPECT_EQ(chromatograms.bpc.Index(), std::vector<int32_t>{4});
}

}  // namespace
}  // namespace ZENIT::QUERY
