// The browser build's own number texts against the standard library's std::to_chars and
// std::from_chars, which the native build uses: a document the page writes must be the native
// tool's byte for byte.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/StdCompat.h"

namespace ZENIT::PLATFORM {
namespace {

// Runs a to_chars-shaped function into a 512-byte buffer, expects no error, and returns the text
// written.
std::string Text(std::to_chars_result (*fn)(char*, char*, double) noexcept, double d) {
  char sz[512];
  const auto result = fn(sz, sz + sizeof sz, d);
  EXPECT_EQ(result.ec, std::errc());
  return std::string(sz, result.ptr);
}

// The standard library's shortest round-trip text, the reference each own result is held to.
std::string Standard(double d) {
  char sz[512];
  return std::string(sz, std::to_chars(sz, sz + sizeof sz, d).ptr);
}

// Picks the double form of OwnShortestChars and gives it the noexcept pointer type that Text
// takes.
std::to_chars_result Own(char* pFirst, char* pLast, double d) noexcept { return OwnShortestChars(pFirst, pLast, d); }

// The borders of fixed and scientific notation, integers near and beyond 2^53, the extremes.
const double EDGE_VALUES[] = {
    0.0, -0.0, 1.0, -1.0, 0.1, 0.001, 0.0001, 0.00012, 0.000123, 1e-5, 1.5e-5, 1234e-7, 12345e-9,
    10000.0, 100000.0, 1e6, 1234e5, 12345e5, 123456e5, 1e15, 1e16, 1e21, 1e22, 1e23, 123456789012345678.0,
    9007199254740992.0, 9007199254740993.0, 18014398509481984.0, 1.2345678901234567e21, 4.35, 100.0, 274877.906944,
    274885.80819199997, 445.1234567, 1.7976931348623157e308, 2.2250738585072014e-308, 5e-324, 4.9406564584124654e-324,
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
};

// The values cover the switch between fixed and scientific forms, integers around 2^53 where
// neighbouring doubles are 2 apart, subnormals down to the smallest, and both infinities.
TEST(StdCompatTest, ShortestTextIsTheStandardLibrarysForEdgeValues) {
  for (double d : EDGE_VALUES) {
    EXPECT_EQ(Text(&Own, d), Standard(d)) << d;
  }
}

TEST(StdCompatTest, ShortestTextIsTheStandardLibrarysForRandomDoubles) {
  // The fixed seed makes every run test the same values, so a failure can be repeated.
  std::mt19937_64 random(39);
  std::uniform_real_distribution<double> mz(50.0, 4000.0);
  for (int i = 0; i < 200000; ++i) {
    // Any bit pattern (every exponent), and values of the kind analyses hold.
    const double dBits = std::bit_cast<double>(random());
    if (std::isfinite(dBits)) {
      ASSERT_EQ(Text(&Own, dBits), Standard(dBits)) << dBits;
    }
    const double dMz = mz(random);
    ASSERT_EQ(Text(&Own, dMz), Standard(dMz)) << dMz;
    // Rounding through float gives doubles with long shortest texts, as float data widened to
    // double have.
    const double dFloat = static_cast<double>(static_cast<float>(dMz));
    ASSERT_EQ(Text(&Own, dFloat), Standard(dFloat)) << dFloat;
  }
}

// Floats, as the outputs write what the analysis stores as floats: the float's own shortest
// text, integers near and beyond 2^24 (where zeros appended would not be the exact value).
TEST(StdCompatTest, ShortestFloatTextIsTheStandardLibrarys) {
  // The float counterpart of Text, taking any callable so that both the own and the standard
  // function fit.
  auto text = [](auto fn, float f) {
    char sz[64];
    const auto result = fn(sz, sz + sizeof sz, f);
    EXPECT_EQ(result.ec, std::errc());
    return std::string(sz, result.ptr);
  };
  auto own = [](char* pFirst, char* pLast, float f) { return OwnShortestChars(pFirst, pLast, f); };
  auto standard = [](char* pFirst, char* pLast, float f) { return std::to_chars(pFirst, pLast, f); };
  // Includes the largest and smallest normal float, the smallest subnormal 1e-45, and values past
  // 2^24, where floats are 2 or more apart.
  const float EDGE_FLOATS[] = {0.0f, -0.0f, 0.1f, 161.2f, 445.12f, 1e-4f, 1.5e-5f, 10000.0f, 123456.0f,
                               16777216.0f, 16777218.0f, 123456792.0f, 1e10f, 3.4028235e38f, 1.17549435e-38f,
                               1e-45f, std::numeric_limits<float>::infinity()};
  for (float f : EDGE_FLOATS) {
    EXPECT_EQ(text(own, f), text(standard, f)) << f;
  }
  std::mt19937 random(24);
  for (int i = 0; i < 200000; ++i) {
    // Any 32-bit pattern is a float, so this samples every exponent; non-finite ones are skipped.
    const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (std::isfinite(f)) {
      ASSERT_EQ(text(own, f), text(standard, f)) << f;
    }
  }
}

// Fixed and general forms, each at five precisions including 0, for values with and without
// fractions and of either sign.
TEST(StdCompatTest, PrecisionTextsAreTheStandardLibrarys) {
  for (double d : {0.0, 1.0, 2.5, 0.125, 445.1234567, 1e-7, 123456.789, 1e21, -3.75}) {
    for (int nPrecision : {0, 1, 3, 6, 12}) {
      char szOwn[512], szStd[512];
      EXPECT_EQ(std::string(szOwn, OwnFixedChars(szOwn, szOwn + sizeof szOwn, d, nPrecision).ptr),
                std::string(szStd, std::to_chars(szStd, szStd + sizeof szStd, d, std::chars_format::fixed, nPrecision).ptr))
          << d << " fixed " << nPrecision;
      EXPECT_EQ(std::string(szOwn, OwnGeneralChars(szOwn, szOwn + sizeof szOwn, d, nPrecision).ptr),
                std::string(szStd, std::to_chars(szStd, szStd + sizeof szStd, d, std::chars_format::general, nPrecision).ptr))
          << d << " general " << nPrecision;
    }
  }
}

TEST(StdCompatTest, ShortestTextReportsABufferTooSmall) {
  char sz[4];
  // 445.125 needs 7 characters, more than the 4 given, so the call must report value_too_large.
  EXPECT_EQ(OwnShortestChars(sz, sz + sizeof sz, 445.125).ec, std::errc::value_too_large);
}

TEST(StdCompatTest, ParsingStopsWhereTheStandardLibraryStops) {
  // Texts strtod reads further than std::from_chars: white space, '+', hexadecimal.
  const char* const TEXTS[] = {"445.12", "-1e5", "1e400", "1e-400", "0x1p3", "  1", "+1", "", "-", ".5", "5.", "inf",
                               "-infinity", "nan", "1e", "1.5e+", "12abc", "0.0001", "e5"};
  for (const char* psz : TEXTS) {
    const std::string str(psz);
    double dOwn = -7.0, dStd = -7.0;
    // Both results start at -7 so a value left unwritten shows; the error code and the stop
    // position must match for each text.
    const auto own = OwnParseDoubleChars(str.data(), str.data() + str.size(), dOwn);
    const auto standard = std::from_chars(str.data(), str.data() + str.size(), dStd, std::chars_format::general);
    EXPECT_EQ(own.ec, standard.ec) << '"' << str << '"';
    EXPECT_EQ(own.ptr - str.data(), standard.ptr - str.data()) << '"' << str << '"';
    // Values are compared only on success and not for NaN, which never equals itself.
    if (own.ec == std::errc() && !std::isnan(dStd)) {
      EXPECT_EQ(dOwn, dStd) << '"' << str << '"';
    }
  }
}

}  // namespace
}  // namespace ZENIT::PLATFORM
