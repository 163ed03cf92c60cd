/*
 * Checks the synthetic acquisition on a 600-point profile. A seed fixes every scan, levels cycle
 * while ticks strictly rise, and centroid peaks sit on profile peaks within the profile's mass
 * range. Full scans also carry isotope spacings, thresholding removes negative noise, and scan
 * values are described by a version 1.1 variable table except for one undescribed id. Each test
 * builds fresh acquisitions through Acquire.
 */
#include "zelwriter/SyntheticAcquisition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {
namespace {

// Scans come from one acquisition in call order, so index i holds the result of the i-th call to
// Next.
std::vector<SSyntheticSpectrum> Acquire(const SSyntheticSettings& settings, int nCount) {
  CSyntheticAcquisition acquisition(settings);
  std::vector<SSyntheticSpectrum> vecSpectra;
  for (int i = 0; i < nCount; ++i) vecSpectra.push_back(acquisition.Next());
  return vecSpectra;
}

SSyntheticSettings SmallAcquisition(uint64_t nSeed = 3) {
  SSyntheticSettings settings;
  settings.nSeed = nSeed;
  settings.nPointsPerProfile = 600;
  return settings;
}

// The four-iterator std::equal also treats peak lists of different lengths as unequal. Peaks
// compare by mass and intensity only.
bool SameScan(const SSyntheticSpectrum& a, const SSyntheticSpectrum& b) {
  auto samePeaks = std::equal(a.vecPeaks.begin(), a.vecPeaks.end(), b.vecPeaks.begin(), b.vecPeaks.end(),
                              [](const CLinePayload::SPeak& x, const CLinePayload::SPeak& y) {
                                return x.fMass == y.fMass && x.fIntensity == y.fIntensity;
                              });
  return a.nTicks == b.nTicks && a.nMsLevel == b.nMsLevel && a.vecPrecursors == b.vecPrecursors &&
         a.vecProfile == b.vecProfile && a.nFirstIndex == b.nFirstIndex && samePeaks &&
         a.vecValues == b.vecValues;
}

TEST(SyntheticAcquisition, SameSeedGivesTheSameScansAndAnotherSeedOthers) {
  const auto vecFirst = Acquire(SmallAcquisition(3), 30);
  const auto vecAgain = Acquire(SmallAcquisition(3), 30);
  const auto vecOther = Acquire(SmallAcquisition(4), 30);
  int nDiffering = 0;
  for (size_t i = 0; i < vecFirst.size(); ++i) {
    EXPECT_TRUE(SameScan(vecFirst[i], vecAgain[i])) << "scan " << i;
    nDiffering += SameScan(vecFirst[i], vecOther[i]) ? 0 : 1;
  }
  // Seed 4 must differ from seed 3 in all 30 scans, not just in some of them.
  EXPECT_EQ(nDiffering, 30);
}

TEST(SyntheticAcquisition, ScansCycleThroughTheirLevelsWithRisingRetentionTime) {
  struct Case {
    int nMaxLevel;
    std::vector<int> vecCycle;
  };
  // The cycle repeats by index: with level 2, scan 4 takes vecCycle[4 % 3] = 2. An MS n scan
  // carries n - 1 precursors.
  const Case cases[] = {{1, {1}}, {2, {1, 2, 2}}, {3, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nMaxLevel);
    SSyntheticSettings settings = SmallAcquisition();
    settings.nMaxMsLevel = c.nMaxLevel;
    const auto vecSpectra = Acquire(settings, 12);
    for (size_t i = 0; i < vecSpectra.size(); ++i) {
      const SSyntheticSpectrum& s = vecSpectra[i];
      EXPECT_EQ(s.nIndex, i);
      EXPECT_EQ(s.nMsLevel, c.vecCycle[i % c.vecCycle.size()]);
      EXPECT_EQ(s.vecPrecursors.size(), static_cast<size_t>(s.nMsLevel - 1));
      if (i > 0) {
        EXPECT_GT(s.nTicks, vecSpectra[i - 1].nTicks);
      }
      // An MS3 scan names the MS2 precursor first, then the fragment it isolated.
      if (s.nMsLevel == 3) {
        // In the 1, 2, 3 cycle an MS3 scan always directly follows an MS2 scan, so the previous
        // scan is the one compared.
        EXPECT_EQ(s.vecPrecursors.front(), vecSpectra[i - 1].vecPrecursors.front());
      }
    }
    // The first scan's ticks, converted to seconds, must land within a millisecond of the
    // configured start.
    EXPECT_NEAR(static_cast<double>(vecSpectra.front().nTicks) * SECONDS_PER_TICK,
                settings.dStartSeconds, 1e-3);
  }
}

TEST(SyntheticAcquisition, LinePeaksSitOnProfilePeaksOfTheSameScan) {
  for (const SSyntheticSpectrum& s : Acquire(SmallAcquisition(), 9)) {
    SCOPED_TRACE(s.nIndex);
    ASSERT_EQ(s.vecProfile.size(), 600u);
    EXPECT_FLOAT_EQ(s.fXMin, static_cast<float>(s.nFirstIndex) / s.nPointsPerUnit);
    EXPECT_FLOAT_EQ(s.fXMax, static_cast<float>(s.nFirstIndex + 599) / s.nPointsPerUnit);
    ASSERT_FALSE(s.vecPeaks.empty());
    EXPECT_TRUE(std::is_sorted(s.vecPeaks.begin(), s.vecPeaks.end(),
                               [](const auto& a, const auto& b) { return a.fMass < b.fMass; }));
    const auto strongest = *std::max_element(
        s.vecPeaks.begin(), s.vecPeaks.end(),
        [](const auto& a, const auto& b) { return a.fIntensity < b.fIntensity; });
    // The profile point at the strongest centroid's mass (mass of point k = (first + k) / ppu).
    const auto k = static_cast<size_t>(std::lround(strongest.fMass * s.nPointsPerUnit) - s.nFirstIndex);
    ASSERT_LT(k, s.vecProfile.size());
    // The nearest profile point only has to exceed half the centroid intensity.
    EXPECT_GT(s.vecProfile[k], 0.5 * strongest.fIntensity);
    for (const auto& peak : s.vecPeaks) {
      EXPECT_GE(peak.fMass, s.fXMin);
      EXPECT_LE(peak.fMass, s.fXMax);
    }
  }
}

TEST(SyntheticAcquisition, FullScansShowIsotopeSpacings) {
  SSyntheticSettings settings = SmallAcquisition();
  settings.nMaxMsLevel = 1;
  int nWithPattern = 0;
  const auto vecSpectra = Acquire(settings, 20);
  for (const SSyntheticSpectrum& s : vecSpectra) {
    bool bFound = false;
    for (size_t i = 0; i < s.vecPeaks.size() && !bFound; ++i)
      for (size_t j = i + 1; j < s.vecPeaks.size() && !bFound; ++j)
        for (int z = 1; z <= 3; ++z)
          bFound = bFound || std::fabs(s.vecPeaks[j].fMass - s.vecPeaks[i].fMass - 1.003355 / z) < 0.02;
    nWithPattern += bFound ? 1 : 0;
  }
  EXPECT_EQ(nWithPattern, 20);
}

TEST(SyntheticAcquisition, ThresholdedProfilesHaveNoNegativeIntensityAndLongZeroRuns) {
  SSyntheticSettings settings = SmallAcquisition();
  settings.bThresholdProfiles = true;
  for (const SSyntheticSpectrum& s : Acquire(settings, 6)) {
    EXPECT_TRUE(std::all_of(s.vecProfile.begin(), s.vecProfile.end(), [](int32_t v) { return v >= 0; }));
    // More than 300 zeros means over half of the 600 points were cut to zero.
    EXPECT_GT(std::count(s.vecProfile.begin(), s.vecProfile.end(), 0), 300);
  }
  // Without the threshold the noise dips below zero.
  const auto vecPlain = Acquire(SmallAcquisition(), 1);
  EXPECT_TRUE(std::any_of(vecPlain[0].vecProfile.begin(), vecPlain[0].vecProfile.end(),
                          [](int32_t v) { return v < 0; }));
}

TEST(SyntheticAcquisition, EveryValueButOneIsDescribedWithAUsableType) {
  // The ids are looked up in this version 1.1 table, and its Encode must succeed at the end.
  const CGenericVarTab table = CSyntheticAcquisition::VariableTable({1, 1});
  std::set<std::string> setNames;
  for (const SSyntheticSpectrum& s : Acquire(SmallAcquisition(), 6)) {
    bool bUndescribedSeen = false;
    for (const SVariableValue& value : s.vecValues) {
      const CGenericVarTabEntry* pEntry = table.Find(value.nVariableId);
      // The one undescribed id must have no entry and must appear in every scan, while every other
      // id needs an entry.
      if (value.nVariableId == CSyntheticAcquisition::UNDESCRIBED_VARIABLE_ID) {
        EXPECT_EQ(pEntry, nullptr);
        bUndescribedSeen = true;
        continue;
      }
      ASSERT_NE(pEntry, nullptr) << value.nVariableId;
      setNames.insert(pEntry->m_strInternalName);
      setNames.insert(pEntry->m_strDisplayName);
    }
    EXPECT_TRUE(bUndescribedSeen);
  }
  // The acquisition parameters clients ask for by name.
  for (const char* szName : {"iIonNeg", "iSourceType", "iInstrType", "iExtendedRange", "Instrument",
                             "Ion Polarity", "Mass Range Mode", "Ion Source Type"})
    EXPECT_TRUE(setNames.count(szName)) << szName;
  // Encode throws on entries a reader cannot resolve, such as enumeration texts that do not match
  // the keys or a group index with no group.
  EXPECT_NO_THROW(table.Encode());
}

}  // namespace
}  // namespace ZENIT::ZELWRITER
