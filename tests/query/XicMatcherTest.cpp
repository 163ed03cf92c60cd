#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "query/XicMatcher.h"

namespace ZENIT::QUERY {
namespace {

SXicTarget Da(double dMz, double dWidth) { return {dMz, {dWidth, EToleranceUnit::Da}, {}, {}, {}}; }

// The plain computation the sweep must equal: every point tested against the window, the sum
// added in stored (ascending m/z) order from 0.0.
std::vector<double> PlainLoop(const std::vector<double>& vecMz, const std::vector<double>& vecIntensity,
                              const std::vector<SXicTarget>& vecTargets, EXicAggregate eAggregate) {
  std::vector<double> vecValues;
  for (const SXicTarget& target : vecTargets) {
    const double dHalfWidth = target.tolerance.HalfWidth(target.dMz);
    double dValue = 0.0;
    bool bFirst = true;
    for (size_t i = 0; i < vecMz.size(); ++i) {
      if (!(vecMz[i] >= target.dMz - dHalfWidth && vecMz[i] <= target.dMz + dHalfWidth)) continue;
      dValue = eAggregate == EXicAggregate::Sum ? dValue + vecIntensity[i]
               : bFirst                         ? vecIntensity[i]
                                                : std::max(dValue, vecIntensity[i]);
      bFirst = false;
    }
    vecValues.push_back(dValue);
  }
  return vecValues;
}

// The matcher's values, every one written. Its values that are not +0.0, written over zeros,
// must give the same row to the last bit (a -0.0 maximum, NaN included).
std::vector<double> Matched(const CXicMatcher& matcher, const std::vector<double>& vecMz,
                            const std::vector<double>& vecIntensity) {
  std::vector<double> vecValues(matcher.TargetCount(), -1.0);
  matcher.Match(vecMz, vecIntensity, vecValues);
  std::vector<uint32_t> vecAt;
  std::vector<double> vecNonZero;
  matcher.MatchNonZero(vecMz, vecIntensity, vecAt, vecNonZero);
  EXPECT_EQ(vecAt.size(), vecNonZero.size());
  std::vector<double> vecScattered(matcher.TargetCount(), 0.0);
  for (size_t i = 0; i < vecAt.size() && i < vecNonZero.size(); ++i) vecScattered.at(vecAt[i]) = vecNonZero[i];
  EXPECT_EQ(std::memcmp(vecScattered.data(), vecValues.data(), vecValues.size() * sizeof(double)), 0)
      << "the values that are not +0.0 differ from the whole row";
  return vecValues;
}

TEST(XicMatcher, SumsOrTakesTheMaximumOfThePointsInEachWindow) {
  const std::vector<double> vecMz = {100.0, 100.5, 101.0, 102.0, 200.0, 200.25};
  const std::vector<double> vecIntensity = {1, 2, 4, 8, 16, 32};
  struct SCase {
    const char* pszWhat;
    std::vector<SXicTarget> vecTargets;
    std::vector<double> vecSum;
    std::vector<double> vecMax;
  } arrCases[] = {
      {"both window ends included", {Da(100.5, 0.5)}, {7}, {4}},
      {"one point", {Da(102.0, 0.1)}, {8}, {8}},
      {"no point: zero", {Da(150.0, 1.0)}, {0}, {0}},
      {"below and above every point", {Da(50.0, 1.0), Da(300.0, 1.0)}, {0, 0}, {0, 0}},
      {"given out of m/z order, answered in the order given",
       {Da(200.1, 0.2), Da(100.0, 0.1), Da(101.5, 0.6)},
       {48, 1, 12},
       {32, 1, 8}},
      {"overlapping windows share points", {Da(100.5, 1.0), Da(101.0, 0.5), Da(100.5, 0.0001)}, {7, 6, 2}, {4, 4, 2}},
      {"a window inside another, sorted after it", {Da(101.0, 2.0), Da(100.5, 0.1)}, {15, 2}, {8, 2}},
      {"ppm at the window's m/z", {{200.0, {1250, EToleranceUnit::Ppm}, {}, {}, {}}}, {48}, {32}},
      {"a window below the lowest point and one beyond the highest", {Da(99.0, 0.5), Da(201.0, 0.5)}, {0, 0}, {0, 0}},
  };
  for (const SCase& c : arrCases) {
    for (EXicAggregate eAggregate : {EXicAggregate::Sum, EXicAggregate::Max}) {
      const CXicMatcher matcher(c.vecTargets, eAggregate);
      EXPECT_EQ(Matched(matcher, vecMz, vecIntensity), eAggregate == EXicAggregate::Sum ? c.vecSum : c.vecMax)
          << c.pszWhat;
    }
  }
}

TEST(XicMatcher, TheMaximumOfPointsBelowZeroIsBelowZero) {
  const std::vector<double> vecMz = {100.0, 100.1, 100.2};
  const std::vector<double> vecIntensity = {-5, -2, -9};
  const CXicMatcher matcher({Da(100.1, 0.15), Da(300, 1)}, EXicAggregate::Max);
  EXPECT_EQ(Matched(matcher, vecMz, vecIntensity), (std::vector<double>{-2, 0}));
}

// An empty window gives +0.0. The maximum of a point of -0.0 is -0.0, its sum 0.0 + -0.0 = +0.0,
// as the plain loop gives them.
TEST(XicMatcher, ZeroKeepsTheSignThePlainLoopGivesIt) {
  const std::vector<double> vecMz = {100.0, 200.0};
  const std::vector<double> vecIntensity = {-0.0, 3.0};
  const std::vector<SXicTarget> vecTargets = {Da(100.0, 0.1), Da(150.0, 1.0)};
  const std::vector<double> vecMax = Matched(CXicMatcher(vecTargets, EXicAggregate::Max), vecMz, vecIntensity);
  EXPECT_TRUE(vecMax[0] == 0.0 && std::signbit(vecMax[0]));
  EXPECT_TRUE(vecMax[1] == 0.0 && !std::signbit(vecMax[1]));
  const std::vector<double> vecSum = Matched(CXicMatcher(vecTargets, EXicAggregate::Sum), vecMz, vecIntensity);
  EXPECT_TRUE(vecSum[0] == 0.0 && !std::signbit(vecSum[0]));
}

TEST(XicMatcher, AnEmptySpectrumOrArraysOfUnequalLengthReadNoFurtherThanTheShorter) {
  const CXicMatcher matcher({Da(100.0, 1.0), Da(101.0, 0.1)}, EXicAggregate::Sum);
  std::vector<double> vecValues(2, -1.0);
  matcher.Match({}, {}, vecValues);
  EXPECT_EQ(vecValues, (std::vector<double>{0, 0}));
  const std::vector<double> vecMz = {100.0, 101.0};
  const std::vector<double> vecIntensity = {5.0};
  matcher.Match(vecMz, vecIntensity, vecValues);
  EXPECT_EQ(vecValues, (std::vector<double>{5, 0}));
}

TEST(XicMatcher, PointsOutOfMzOrderAreMatchedAsIfSortedAndNotANumberMatchesNothing) {
  const std::vector<double> vecMz = {200.0, 100.0, NAN, 100.5, 150.0, 100.5};
  const std::vector<double> vecIntensity = {16, 1, 1000, 2, 4, 8};
  const std::vector<SXicTarget> vecTargets = {Da(100.25, 0.3), Da(NAN, 1), Da(200.0, 0.1), Da(150, 60)};
  for (EXicAggregate eAggregate : {EXicAggregate::Sum, EXicAggregate::Max}) {
    const CXicMatcher matcher(vecTargets, eAggregate);
    EXPECT_EQ(Matched(matcher, vecMz, vecIntensity), PlainLoop(vecMz, vecIntensity, vecTargets, eAggregate));
  }
}

// Many targets with overlapping windows over a dense profile and over a peak list of far fewer
// points than windows (which the matcher walks point by point when one tolerance serves every
// target): every value equal to the plain loop's to the last bit, which only holds if each
// window's points are added in m/z order.
TEST(XicMatcher, EqualsAPlainLoopToTheLastBitOnProfilesAndPeakLists) {
  struct SCase {
    const char* pszWhat;
    int nPoints;
    double dSpacing;
    bool bMixedTolerances;
  } arrCases[] = {
      {"profile, mixed tolerances", 20000, 0.0951, true},
      {"profile, one tolerance", 20000, 0.0951, false},
      {"peak list, one tolerance", 40, 47.3, false},
      {"peak list, mixed tolerances", 40, 47.3, true},
      {"peak list of close points, one tolerance", 40, 0.0004, false},
  };
  for (const SCase& c : arrCases) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> intensity(0.0, 1e6);
    std::uniform_real_distribution<double> mz(95.0, 2005.0);
    std::vector<double> vecMz, vecIntensity;
    for (int i = 0; i < c.nPoints; ++i) {
      vecMz.push_back(100.0 + i * c.dSpacing);
      vecIntensity.push_back(intensity(random) * 1.000000001);
    }
    std::vector<SXicTarget> vecTargets;
    for (int i = 0; i < 1000; ++i)
      vecTargets.push_back({mz(random), {c.bMixedTolerances && i % 2 ? 10.0 : 400.0, EToleranceUnit::Ppm}, {}, {}, {}});
    // Targets on the points themselves, so that the peak list's windows are not all empty.
    for (int i = 0; i < c.nPoints; i += 3) vecTargets.push_back({vecMz[i], {400.0, EToleranceUnit::Ppm}, {}, {}, {}});
    if (c.bMixedTolerances) vecTargets.push_back(Da(1000.0, 50.0));  // a wide window holding many points
    for (EXicAggregate eAggregate : {EXicAggregate::Sum, EXicAggregate::Max}) {
      const CXicMatcher matcher(vecTargets, eAggregate);
      const std::vector<double> vecValues = Matched(matcher, vecMz, vecIntensity);
      const std::vector<double> vecExpected = PlainLoop(vecMz, vecIntensity, vecTargets, eAggregate);
      for (size_t i = 0; i < vecValues.size(); ++i)
        ASSERT_EQ(vecValues[i], vecExpected[i]) << c.pszWhat << ", target " << i;
    }
  }
}

}  // namespace
}  // namespace ZENIT::QUERY
