// The numpress codecs against their stated bounds, their byte layout on hand-checked examples,
// the values they refuse, and bytes no encoder writes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "export/Numpress.h"

namespace ZENIT::EXPORT {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

std::vector<uint8_t> Linear(const std::vector<double>& vecValues) {
  std::vector<uint8_t> vecBytes;
  CNumpress::EncodeLinear(vecValues.data(), vecValues.size(),
                          CNumpress::OptimalLinearFixedPoint(vecValues.data(), vecValues.size()), vecBytes);
  return vecBytes;
}
std::vector<uint8_t> Slof(const std::vector<double>& vecValues) {
  std::vector<uint8_t> vecBytes;
  CNumpress::EncodeSlof(vecValues.data(), vecValues.size(),
                        CNumpress::OptimalSlofFixedPoint(vecValues.data(), vecValues.size()), vecBytes);
  return vecBytes;
}
std::vector<uint8_t> Pic(const std::vector<double>& vecValues) {
  std::vector<uint8_t> vecBytes;
  CNumpress::EncodePic(vecValues.data(), vecValues.size(), vecBytes);
  return vecBytes;
}

// The fixed point leads the array, big-endian.
double FixedPointOf(const std::vector<uint8_t>& vecBytes) {
  uint8_t bytes[8];
  for (size_t i = 0; i < 8; ++i) bytes[i] = vecBytes.at(7 - i);
  double dFixedPoint = 0.0;
  std::memcpy(&dFixedPoint, bytes, sizeof dFixedPoint);
  return dFixedPoint;
}

// A profile's masses (even steps), a line list's (uneven, unsorted) and intensities spanning
// six decades with zeros among them.
std::vector<double> ProfileMasses() {
  std::vector<double> vecMz;
  for (int i = 0; i < 20000; ++i) vecMz.push_back((5000 + i) / 10.0 / 1.0000127);
  return vecMz;
}
std::vector<double> LineMasses() {
  std::vector<double> vecMz;
  for (int i = 0; i < 500; ++i) vecMz.push_back(150.0 + std::fmod(i * 377.123456789, 1850.0));
  return vecMz;
}
std::vector<double> Intensities() {
  std::vector<double> vecIntensity;
  for (int i = 0; i < 5000; ++i) vecIntensity.push_back(i % 7 == 0 ? 0.0 : std::exp(std::fmod(i * 0.7311, 14.0)));
  return vecIntensity;
}

TEST(Numpress, LinearKeepsMassesWithinHalfAStepOfItsFixedPoint) {
  for (const auto& vecMz : {ProfileMasses(), LineMasses(), std::vector<double>{0.0}, std::vector<double>{622.5},
                            std::vector<double>{0.0, 0.0, 0.0}, std::vector<double>{1e6, 2e6, 1.5e6, 3e6}}) {
    SCOPED_TRACE(vecMz.size());
    const std::vector<uint8_t> vecBytes = Linear(vecMz);
    const double dBound = 0.5 / FixedPointOf(vecBytes);
    const std::vector<double> vecBack = CNumpress::DecodeLinear(vecBytes.data(), vecBytes.size());
    ASSERT_EQ(vecBack.size(), vecMz.size());
    for (size_t i = 0; i < vecMz.size(); ++i)
      ASSERT_LE(std::fabs(vecBack[i] - vecMz[i]), dBound + std::ldexp(std::fabs(vecMz[i]), -51)) << i;
  }
  // The fixed point gives m/z of a profile about 9 significant digits, and a step of 0.1 costs
  // about two bytes a value.
  const std::vector<double> vecMz = ProfileMasses();
  const std::vector<uint8_t> vecBytes = Linear(vecMz);
  EXPECT_LT(0.5 / FixedPointOf(vecBytes), 1e-6);
  EXPECT_LT(vecBytes.size(), vecMz.size() * 3);
}

TEST(Numpress, SlofKeepsIntensitiesWithinItsRelativeBound) {
  for (const auto& vecIntensity : {Intensities(), std::vector<double>{0.0}, std::vector<double>{1e300},
                                   std::vector<double>{0.0, 0.25, 1.0, 65535.0}}) {
    const std::vector<uint8_t> vecBytes = Slof(vecIntensity);
    ASSERT_EQ(vecBytes.size(), 8 + 2 * vecIntensity.size());
    const double dRelative = std::expm1(0.5 / FixedPointOf(vecBytes)) * (1 + 1e-12);
    const std::vector<double> vecBack = CNumpress::DecodeSlof(vecBytes.data(), vecBytes.size());
    ASSERT_EQ(vecBack.size(), vecIntensity.size());
    for (size_t i = 0; i < vecIntensity.size(); ++i) {
      ASSERT_LE(std::fabs(vecBack[i] - vecIntensity[i]), (vecIntensity[i] + 1) * dRelative) << vecIntensity[i];
      if (vecIntensity[i] == 0.0) {
        EXPECT_EQ(vecBack[i], 0.0);
      }
    }
  }
  // Six decades of intensity keep their fourth significant digit.
  const std::vector<uint8_t> vecBytes = Slof(Intensities());
  EXPECT_LT(std::expm1(0.5 / FixedPointOf(vecBytes)), 1.5e-4);
}

TEST(Numpress, PicRoundsToWholeCounts) {
  const std::vector<double> vecIntensity = {0.0, 0.49, 0.5, 1.0, 15.0, 16.0, 123456.7, 268435456.0, 4294967295.0};
  const std::vector<uint8_t> vecBytes = Pic(vecIntensity);
  EXPECT_EQ(CNumpress::DecodePic(vecBytes.data(), vecBytes.size()),
            (std::vector<double>{0.0, 0.0, 1.0, 1.0, 15.0, 16.0, 123457.0, 268435456.0, 4294967295.0}));
  const std::vector<double> vecMany = Intensities();
  const std::vector<uint8_t> vecManyBytes = Pic(vecMany);
  const std::vector<double> vecBack = CNumpress::DecodePic(vecManyBytes.data(), vecManyBytes.size());
  ASSERT_EQ(vecBack.size(), vecMany.size());
  for (size_t i = 0; i < vecMany.size(); ++i) ASSERT_LE(std::fabs(vecBack[i] - vecMany[i]), 0.5);
}

// The half-byte form on examples worked by hand: 0 is the lone half-byte 8; 1 is 7 then 1;
// -1 is f (seven leading 0xf) then f; 0x12345678 has no leading half-byte to drop (0, then
// the eight from the lowest). An odd number of half-bytes leaves the last low half 0.
TEST(Numpress, HalfByteLayoutIsTheOneReadersExpect) {
  struct SCase {
    std::vector<double> vecValues;
    std::vector<uint8_t> vecBytes;
  } cases[] = {
      {{}, {}},
      {{0.0}, {0x80}},
      {{0.0, 1.0}, {0x87, 0x10}},
      {{15.0, 16.0}, {0x7f, 0x60, 0x10}},
      {{305419896.0}, {0x08, 0x76, 0x54, 0x32, 0x10}},
  };
  for (const SCase& c : cases) EXPECT_EQ(Pic(c.vecValues), c.vecBytes) << c.vecValues.size();
  // A residual of -1 in the linear form: values 10, 20, 29 with the fixed point 1 (big-endian).
  std::vector<uint8_t> vecBytes;
  const std::vector<double> vecValues = {10.0, 20.0, 29.0};
  CNumpress::EncodeLinear(vecValues.data(), vecValues.size(), 1.0, vecBytes);
  EXPECT_EQ(vecBytes, (std::vector<uint8_t>{0x3f, 0xf0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 0xff}));
  EXPECT_EQ(CNumpress::DecodeLinear(vecBytes.data(), vecBytes.size()), vecValues);
}

TEST(Numpress, RefusesValuesItCannotStore) {
  struct SCase {
    const char* pszCodec;
    std::vector<double> vecValues;
  } cases[] = {
      {"linear", {NaN}},
      {"linear", {100.0, INF}},
      {"linear", {-1.0, 5.0}},
      {"linear", {100.0, 200.0, -INF}},
      {"slof", {1.0, -0.5}},
      {"slof", {NaN}},
      {"slof", {INF}},
      {"pic", {-1.0}},
      {"pic", {4294967296.0}},
      {"pic", {NaN}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.pszCodec + std::to_string(c.vecValues.back()));
    const std::string strCodec = c.pszCodec;
    if (strCodec == "linear") EXPECT_THROW(Linear(c.vecValues), CNumpressRangeError);
    else if (strCodec == "slof") EXPECT_THROW(Slof(c.vecValues), CNumpressRangeError);
    else EXPECT_THROW(Pic(c.vecValues), CNumpressRangeError);
  }
  // A fixed point too large for the values is refused, not wrapped.
  std::vector<uint8_t> vecBytes;
  const std::vector<double> vecValues = {1000.0, 1001.0};
  EXPECT_THROW(CNumpress::EncodeLinear(vecValues.data(), 2, 1e7, vecBytes), CNumpressRangeError);
  vecBytes.clear();
  EXPECT_THROW(CNumpress::EncodeSlof(vecValues.data(), 2, 1e5, vecBytes), CNumpressRangeError);
  EXPECT_THROW(CNumpress::EncodeSlof(vecValues.data(), 2, NaN, vecBytes), CNumpressRangeError);
}

TEST(Numpress, DecodersRefuseBytesNoEncoderWrites) {
  const std::vector<uint8_t> vecMasses = Linear({100.0, 200.0, 301.0, 405.0});
  const std::vector<std::vector<uint8_t>> vecBadLinear = {
      {1, 2, 3},                                                       // shorter than the fixed point
      {0x7f, 0xf8, 0, 0, 0, 0, 0, 0},                                  // NaN fixed point
      std::vector<uint8_t>(vecMasses.begin(), vecMasses.begin() + 10),  // a first value cut short
      {0x3f, 0xf0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x01},    // a residual of 7 half-bytes cut at 1
  };
  for (const auto& vecBytes : vecBadLinear) EXPECT_THROW(CNumpress::DecodeLinear(vecBytes.data(), vecBytes.size()), std::runtime_error);
  const std::vector<uint8_t> vecOddSlof = {0x3f, 0xf0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_THROW(CNumpress::DecodeSlof(vecOddSlof.data(), vecOddSlof.size()), std::runtime_error);
  const std::vector<uint8_t> vecCutPic = {0x01, 0x23};
  EXPECT_THROW(CNumpress::DecodePic(vecCutPic.data(), vecCutPic.size()), std::runtime_error);
  // Only the fixed point: an empty array.
  const std::vector<uint8_t> vecEmpty = Linear({});
  EXPECT_TRUE(CNumpress::DecodeLinear(vecEmpty.data(), vecEmpty.size()).empty());
}

}  // namespace
}  // namespace ZENIT::EXPORT
