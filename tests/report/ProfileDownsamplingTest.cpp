/*
 * Tests ProfilePointsToDraw, which picks the indices of profile points to draw within a point
 * budget. Small hand-made curves pin down exactly which ends and turning points are kept. Seeded
 * noisy Gaussian peaks check that every local maximum survives a large budget, and that peak
 * apexes and the highest point survive a small one. Masses that are scrambled, NaN or infinite
 * must still give sorted indices within range and near the budget.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "report/ProfileDownsampling.h"

namespace ZENIT::REPORT {
namespace {

std::vector<double> Masses(size_t nPoints) {
  std::vector<double> vecMz(nPoints);
  // Masses 100.00, 100.05, 100.10 and so on: evenly spaced and ascending.
  for (size_t i = 0; i < nPoints; ++i) vecMz[i] = 100.0 + 0.05 * static_cast<double>(i);
  return vecMz;
}

// Points higher than their left neighbour and not lower than their right one, the first of a
// plateau standing for it: the apexes a reader looks for.
std::vector<size_t> LocalMaxima(const std::vector<double>& vecY) {
  std::vector<size_t> vecMaxima;
  // Only interior points are checked, so the first and last points are never counted as maxima.
  for (size_t i = 1; i + 1 < vecY.size(); ++i) {
    if (vecY[i] <= vecY[i - 1]) continue;
    size_t j = i;
    while (j + 1 < vecY.size() && vecY[j + 1] == vecY[i]) ++j;
    if (j + 1 < vecY.size() && vecY[j + 1] < vecY[i]) vecMaxima.push_back(i);
  }
  return vecMaxima;
}

// binary_search needs vecKept sorted, which each test asserts first.
bool Contains(const std::vector<size_t>& vecKept, size_t n) { return std::binary_search(vecKept.begin(), vecKept.end(), n); }

// Gaussian peaks on a noisy baseline, as a profile looks.
std::vector<double> NoisyPeaks(size_t nPoints, unsigned nSeed) {
  // A fixed seed makes every run produce the same curve.
  std::mt19937 random(nSeed);
  std::uniform_real_distribution<double> noise(0.0, 20.0);
  std::vector<double> vecY(nPoints);
  for (size_t i = 0; i < nPoints; ++i) {
    // Each 400-point block holds one Gaussian centred on its point 200, with height 5000 × (block
    // number + 1), on noise in [0, 20). Index 600, for example, is the centre of block 1, at about
    // 10000.
    const double x = static_cast<double>(i % 400) - 200.0;
    vecY[i] = noise(random) + 5000.0 * std::exp(-x * x / 50.0) * (1.0 + static_cast<double>(i / 400));
  }
  return vecY;
}

struct SCase {
  const char* pszName;
  std::vector<double> vecY;
  std::vector<size_t> vecExpected;
};

TEST(ProfileDownsampling, KeepsEndsAndTurningPointsOnly) {
  // A budget of 100 exceeds every case here. The first and last points are kept, along with
  // apexes, and a plateau apex is kept by its first point. In the valley case index 3 is the
  // lowest point between two peaks. A single point is both ends, and a flat run keeps only its
  // ends.
  const SCase cases[] = {
      {"empty", {}, {}},
      {"one point", {5}, {0}},
      {"rising", {1, 2, 3, 4, 5}, {0, 4}},
      {"one peak", {1, 2, 9, 4, 1}, {0, 2, 4}},
      {"plateau apex by its first point", {1, 3, 3, 3, 1}, {0, 1, 4}},
      {"valley between peaks", {0, 5, 2, 1, 6, 0}, {0, 1, 3, 4, 5}},
      {"flat", {2, 2, 2}, {0, 2}},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(ProfilePointsToDraw(Masses(c.vecY.size()), c.vecY, 100), c.vecExpected) << c.pszName;
  }
}

TEST(ProfileDownsampling, WithinTheBudgetEveryLocalMaximumIsKept) {
  for (unsigned nSeed : {1u, 2u, 3u}) {
    const std::vector<double> vecY = NoisyPeaks(3000, nSeed);
    // A budget far above 3000 points, so nothing is bucketed.
    const std::vector<size_t> vecKept = ProfilePointsToDraw(Masses(vecY.size()), vecY, 1000000);
    ASSERT_TRUE(std::is_sorted(vecKept.begin(), vecKept.end()));
    ASSERT_EQ(std::adjacent_find(vecKept.begin(), vecKept.end()), vecKept.end()) << "an index twice";
    for (size_t nMaximum : LocalMaxima(vecY)) EXPECT_TRUE(Contains(vecKept, nMaximum)) << nMaximum;
    // Points on slopes are dropped, so not every point survives.
    EXPECT_LT(vecKept.size(), vecY.size());
  }
}

TEST(ProfileDownsampling, OverTheBudgetEachBucketKeepsItsHighestPoint) {
  const std::vector<double> vecY = NoisyPeaks(20000, 7);
  const std::vector<double> vecMz = Masses(vecY.size());
  const size_t nBudget = 400;
  const std::vector<size_t> vecKept = ProfilePointsToDraw(vecMz, vecY, nBudget);
  ASSERT_TRUE(std::is_sorted(vecKept.begin(), vecKept.end()));
  // The check allows two points over the budget.
  EXPECT_LE(vecKept.size(), nBudget + 2);
  // The apex of every peak (one per 400 points, each higher than the noise around it) is kept.
  for (size_t nApex = 200; nApex < vecY.size(); nApex += 400) EXPECT_TRUE(Contains(vecKept, nApex)) << nApex;
  // Heights grow block by block, so the highest point lies in the last block at its apex, where
  // the Gaussian outweighs the noise.
  const size_t nHighest = static_cast<size_t>(std::max_element(vecY.begin(), vecY.end()) - vecY.begin());
  EXPECT_TRUE(Contains(vecKept, nHighest));
}

TEST(ProfileDownsampling, MassesOutOfOrderOrNotFiniteStillGiveAscendingIndicesWithinTheBudget) {
  const std::vector<double> vecY = NoisyPeaks(5000, 11);
  std::vector<double> vecMz = Masses(vecY.size());
  // Every 7th mass is NaN and every 11th from 3 is minus infinity, and masses 1000-1999 are
  // reversed.
  for (size_t i = 0; i < vecMz.size(); i += 7) vecMz[i] = std::nan("");
  for (size_t i = 3; i < vecMz.size(); i += 11) vecMz[i] = -std::numeric_limits<double>::infinity();
  std::reverse(vecMz.begin() + 1000, vecMz.begin() + 2000);
  const std::vector<size_t> vecKept = ProfilePointsToDraw(vecMz, vecY, 200);
  EXPECT_TRUE(std::is_sorted(vecKept.begin(), vecKept.end()));
  EXPECT_LE(vecKept.size(), 202u);
  for (size_t i : vecKept) EXPECT_LT(i, vecY.size());
}

}  // namespace
}  // namespace ZENIT::REPORT
