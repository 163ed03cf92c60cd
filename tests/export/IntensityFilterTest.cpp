#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "export/IntensityFilter.h"

namespace ZENIT::EXPORT {
namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// Intensities in, and the positions (from 0) of the points that must remain, in order; each
// point's m/z is 100 + its position, so a point that lost its partner would show.
struct SCase {
  const char* pszName;
  SIntensityFilters filters;
  std::vector<double> vecIntensity;
  std::vector<size_t> vecKept;
};

SIntensityFilters DropZeros() {
  SIntensityFilters f;
  f.bDropExtraZeros = true;
  return f;
}
SIntensityFilters MinIntensity(double d) {
  SIntensityFilters f;
  f.dMinIntensity = d;
  return f;
}
SIntensityFilters MinFraction(double d) {
  SIntensityFilters f;
  f.dMinBasePeakFraction = d;
  return f;
}
SIntensityFilters MostIntense(int32_t n) {
  SIntensityFilters f;
  f.nMostIntense = n;
  return f;
}
SIntensityFilters All() {
  SIntensityFilters f = DropZeros();
  f.dMinIntensity = -1.0;
  f.dMinBasePeakFraction = 0.25;
  f.nMostIntense = 2;
  return f;
}

TEST(IntensityFilter, KeepsThePointsEachFilterAndTheirSequenceKeep) {
  const SCase cases[] = {
      // The zeros that bound a peak stay, at the ends of the spectrum too; runs of zeros go.
      {"zeros between peaks", DropZeros(), {0, 0, 5, 0, 0, 0, 3, 4, 0, 0}, {1, 2, 3, 5, 6, 7, 8}},
      {"zeros at both ends", DropZeros(), {0, 1, 0}, {0, 1, 2}},
      {"nothing but zeros", DropZeros(), {0, 0, 0}, {}},
      {"a lone zero", DropZeros(), {0}, {}},
      {"negative noise is not zero", DropZeros(), {-1, 0, 0, 0, 2}, {0, 1, 3, 4}},
      {"NaN is not zero", DropZeros(), {0, 0, NOT_A_NUMBER, 0, 0}, {1, 2, 3}},
      {"absolute threshold", MinIntensity(5), {1, 5, 7, NOT_A_NUMBER, -2, 4.999}, {1, 2}},
      {"negative threshold keeps noise above it", MinIntensity(-1.5), {-2, -1, 0}, {1, 2}},
      {"fraction of the base peak", MinFraction(0.5), {10, 4, 5, 6}, {0, 2, 3}},
      {"whole base peak", MinFraction(1.0), {3, 7, 7, 2}, {1, 2}},
      {"negative noise keeps its highest point", MinFraction(0.5), {-5, -1, -3}, {1}},
      {"most intense, ties to the first", MostIntense(2), {3, 9, 9, 1, 9}, {1, 2}},
      {"most intense, order kept", MostIntense(3), {1, 8, 2, 9, 3, 7}, {1, 3, 5}},
      {"most intense, fewer points than asked", MostIntense(10), {1, 2}, {0, 1}},
      {"most intense, NaN ranks lowest", MostIntense(2), {NOT_A_NUMBER, 1, 2, NOT_A_NUMBER}, {1, 2}},
      {"most intense, one of many equal", MostIntense(1), {4, 4, 4, 4}, {0}},
      // Zeros first (their neighbours as recorded), then thresholds, then the count.
      {"all, in their order", All(), {0, 0, 2, 8, 0, 0, 1, 3, -2}, {3, 7}},
      {"no points", All(), {}, {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::vector<double> vecMz, vecIntensity = c.vecIntensity;
    for (size_t i = 0; i < vecIntensity.size(); ++i) vecMz.push_back(100.0 + static_cast<double>(i));
    std::vector<size_t> vecScratch;
    ApplyIntensityFilters(c.filters, vecMz, vecIntensity, vecScratch);
    ASSERT_EQ(vecMz.size(), c.vecKept.size());
    ASSERT_EQ(vecIntensity.size(), c.vecKept.size());
    for (size_t k = 0; k < c.vecKept.size(); ++k) {
      EXPECT_EQ(vecMz[k], 100.0 + static_cast<double>(c.vecKept[k])) << k;
      const double dExpected = c.vecIntensity[c.vecKept[k]];
      if (std::isnan(dExpected)) EXPECT_TRUE(std::isnan(vecIntensity[k])) << k;
      else EXPECT_EQ(vecIntensity[k], dExpected) << k;
    }
  }
}

// The count holds on long spectra with many equal intensities, where a selection that kept
// every point equal to the last one would keep too many.
TEST(IntensityFilter, MostIntenseKeepsExactlyNOfManyEqualPoints) {
  std::vector<double> vecMz(10000), vecIntensity(10000);
  for (size_t i = 0; i < vecIntensity.size(); ++i) {
    vecMz[i] = static_cast<double>(i);
    vecIntensity[i] = static_cast<double>((i * 7919) % 13);
  }
  std::vector<size_t> vecScratch;
  ApplyIntensityFilters(MostIntense(1000), vecMz, vecIntensity, vecScratch);
  // Every twelve, then the elevens of the lowest positions until there are 1000.
  std::vector<double> vecExpected;
  for (size_t i = 0, nElevens = 1000 - 769; i < 10000; ++i) {
    const size_t nValue = (i * 7919) % 13;
    if (nValue == 12 || (nValue == 11 && nElevens > 0 && nElevens--)) vecExpected.push_back(static_cast<double>(i));
  }
  ASSERT_EQ(vecExpected.size(), 1000u);
  EXPECT_EQ(vecMz, vecExpected);
}

TEST(IntensityFilter, RefusesArraysOfDifferentLengths) {
  std::vector<double> vecMz = {1, 2}, vecIntensity = {1};
  std::vector<size_t> vecScratch;
  EXPECT_THROW(ApplyIntensityFilters(All(), vecMz, vecIntensity, vecScratch), std::logic_error);
}

}  // namespace
}  // namespace ZENIT::EXPORT
