/*
 * Checks DecodeProfilePayload, which turns a profile payload into one mass and one intensity per
 * point, in plain and zero-run coded form. Plain payloads come from the CProfilePayload writer.
 * Coded ones are also assembled by hand from a 24-word header and raw words. Masses follow from
 * the first index and the points per unit in the header. Rejection tests patch single header words
 * or write inconsistent run words, and expect the VUDAERR_ZRL_READ rejection.
 */
#include "VUDA/VUDAZel/ProfilePayloadReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SpecDataTestSupport.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAZel/PayloadFormat.h"
#include "zelwriter/ProfilePayload.h"

namespace ZENIT::VUDA::ZEL {
namespace {

using TEST::PatchU32;
using TEST::PatchWord;
using TEST::Rejects;
using ZELWRITER::CProfilePayload;
using ZRL::GENERIC::CBinary;

struct SDecoded {
  std::vector<double> vecMass;
  std::vector<double> vecIntensity;
};

SDecoded Decode(const CBinary& binPayload) {
  // Prefilled with -1.0 so the checks show that both vectors are replaced.
  SDecoded decoded{{-1.0}, {-1.0}};
  DecodeProfilePayload(binPayload, decoded.vecMass, decoded.vecIntensity, "Test::Profile",
                       SOURCE_UNIT_ZEL_SPEC_DATA_IMPL);
  return decoded;
}

CProfilePayload Profile(int32_t nFirst, int32_t nPointsPerUnit, std::vector<int32_t> vecIntensities,
                        bool bZeroRun = false, uint32_t nGap = 0) {
  CProfilePayload payload;
  payload.m_nFirstIndex = nFirst;
  payload.m_nPointsPerUnit = nPointsPerUnit;
  payload.m_vecIntensities = std::move(vecIntensities);
  payload.m_bZeroRun = bZeroRun;
  payload.m_nGap = nGap;
  return payload;
}

// A zero-run coded payload with the given words, first and last index, written by hand.
CBinary ZeroRunPayload(int32_t nFirst, int32_t nLast, int32_t nPointsPerUnit, const std::vector<int32_t>& vecWords) {
  CBinary binPayload;
  // 24 header words of 96 bytes, then the data words directly, so the data gap stays 0.
  for (int i = 0; i < 24; ++i) binPayload << uint32_t{0};
  for (int32_t nWord : vecWords) binPayload << nWord;
  // The total-size word is set only after the words are appended, so it matches the final byte
  // count.
  PatchWord(binPayload, PROFILE_WORD_TOTAL_SIZE, static_cast<uint32_t>(binPayload.GetSize()));
  PatchWord(binPayload, PROFILE_WORD_FORMAT, PROFILE_FORMAT_ZERO_RUN);
  PatchWord(binPayload, PROFILE_WORD_POINTS_PER_UNIT, static_cast<uint32_t>(nPointsPerUnit));
  PatchWord(binPayload, PROFILE_WORD_FIRST_INDEX, static_cast<uint32_t>(nFirst));
  PatchWord(binPayload, PROFILE_WORD_LAST_INDEX, static_cast<uint32_t>(nLast));
  return binPayload;
}

// The mass of point i is RawToMass(IndexToRaw(i)) of the scalar conversions, which with the
// reader's constants is (first index + i) / points per unit divided to the last bit: not
// multiplied by a reciprocal, which is one bit off for many points.
void ExpectMasses(const std::vector<double>& vecMass, int32_t nFirst, int32_t nPointsPerUnit, size_t nPoints) {
  ASSERT_EQ(vecMass.size(), nPoints);
  for (size_t i = 0; i < nPoints; ++i)
    EXPECT_EQ(vecMass[i], (nFirst + static_cast<double>(i)) / nPointsPerUnit) << i;
}

TEST(ProfilePayloadReader, PlainMassesFollowFromFirstIndexAndPointsPerUnit) {
  const SDecoded decoded = Decode(Profile(1000, 10, {5, -3, 70000}).Encode());
  ExpectMasses(decoded.vecMass, 1000, 10, 3);
  // 1000 / 10 = 100.0 for the first point.
  EXPECT_EQ(decoded.vecMass[0], 100.0);
  EXPECT_EQ(decoded.vecIntensity, (std::vector<double>{5.0, -3.0, 70000.0}));
}

TEST(ProfilePayloadReader, MassesAreTheCalibratedIndexForEveryPoint) {
  struct Case {
    int32_t nFirst, nPointsPerUnit;
  };
  for (const Case& c : {Case{2000, 20}, Case{3001, 7}, Case{1200, 3}, Case{-5, 3}}) {
    SCOPED_TRACE(c.nFirst);
    const SDecoded decoded = Decode(Profile(c.nFirst, c.nPointsPerUnit, std::vector<int32_t>(40, 1)).Encode());
    ExpectMasses(decoded.vecMass, c.nFirst, c.nPointsPerUnit, 40);
  }
  // The third point is 2002 / 20 = 100.1, the double nearest to that quotient.
  EXPECT_EQ(Decode(Profile(2000, 20, {1, 1, 1}).Encode()).vecMass[2], 100.1);
}

TEST(ProfilePayloadReader, IntensitiesStartAfterTheGapOfWord12) {
  // The gap of 16 bytes is skipped before the first intensity, in both plain and coded payloads.
  const SDecoded decoded = Decode(Profile(1, 1, {4, 5, 6}, false, 16).Encode());
  EXPECT_EQ(decoded.vecIntensity, (std::vector<double>{4.0, 5.0, 6.0}));
  const SDecoded coded = Decode(Profile(1, 1, {4, 0, 0, 6, 0}, true, 8).Encode());
  EXPECT_EQ(coded.vecIntensity, (std::vector<double>{4.0, 0.0, 0.0, 6.0, 0.0}));
}

TEST(ProfilePayloadReader, ZeroRunCodedWordsFillTheirPoints) {
  struct Case {
    const char* szName;
    int32_t nFirst, nLast;
    std::vector<int32_t> vecWords;
    std::vector<double> vecExpected;
  };
  // A word of 0 or more is one point's intensity. A word of -n fills zeros up to index n, where
  // the next word lands. Points never reached stay 0. For example, first 1000 with {5, -1003, 7}
  // puts 5 at 1000, zeros at 1001 and 1002, and 7 at 1003.
  const Case cases[] = {
      {"a run of two", 1000, 1004, {5, -1003, 7}, {5, 0, 0, 7, 0}},
      {"leading run", 2000, 2011, {-2005, 9, 8, -2010, 3}, {0, 0, 0, 0, 0, 9, 8, 0, 0, 0, 3, 0}},
      {"no words", 10, 12, {}, {0, 0, 0}},
      {"single zeros as words", 0, 3, {1, 0, 2, 0}, {1, 0, 2, 0}},
      {"run to just past the last point", 5, 7, {4, -8}, {4, 0, 0}},
      {"empty run", 5, 7, {-5, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // There are last - first + 1 points. For "run to just past the last point", -8 ends at last +
    // 1 and is accepted.
    const SDecoded decoded = Decode(ZeroRunPayload(c.nFirst, c.nLast, 10, c.vecWords));
    EXPECT_EQ(decoded.vecIntensity, c.vecExpected);
    // Every point has its mass, those inside runs and after the last word too.
    ExpectMasses(decoded.vecMass, c.nFirst, 10, c.vecExpected.size());
  }
}

TEST(ProfilePayloadReader, AnyOtherFormatWordIsPlain) {
  CBinary binPayload = Profile(10, 2, {1, 2}).Encode();
  // Any format word other than the zero-run value is read as plain.
  PatchWord(binPayload, PROFILE_WORD_FORMAT, 0x80030002);
  EXPECT_EQ(Decode(binPayload).vecIntensity, (std::vector<double>{1, 2}));
}

// The bound is what instruments can scan with room to spare, and real profiles of many points
// must still read; a profile of no points needs no mass scale.
TEST(ProfilePayloadReader, ReadsTheLargestProfileAndAnEmptyOneOfAnyScale) {
  const int32_t nLast = static_cast<int32_t>(PROFILE_MAX_POINTS) - 1;
  // 7 lands at index 0, -nLast fills zeros through nLast - 1, and 9 lands at nLast, exactly
  // PROFILE_MAX_POINTS points.
  const SDecoded decoded = Decode(ZeroRunPayload(0, nLast, 100, {7, -nLast, 9}));
  ASSERT_EQ(decoded.vecIntensity.size(), static_cast<size_t>(PROFILE_MAX_POINTS));
  EXPECT_EQ(decoded.vecIntensity.front(), 7.0);
  EXPECT_EQ(decoded.vecIntensity.back(), 9.0);
  EXPECT_EQ(decoded.vecMass.back(), nLast / 100.0);
  // Last = first - 1 gives zero points, so 0 points per unit is accepted here but rejected once
  // there are points.
  EXPECT_TRUE(Decode(ZeroRunPayload(100, 99, 0, {})).vecMass.empty());
}

TEST(ProfilePayloadReader, LastIndexJustBelowTheFirstGivesNoPoints) {
  const SDecoded decoded = Decode(ZeroRunPayload(100, 99, 10, {}));
  EXPECT_TRUE(decoded.vecMass.empty());
  EXPECT_TRUE(decoded.vecIntensity.empty());
  CBinary binPlain = Profile(100, 10, {}).Encode();
  EXPECT_TRUE(Decode(binPlain).vecIntensity.empty());
}

// Every header or word that points outside the payload or the points rejects the payload.
TEST(ProfilePayloadReader, RejectsPayloadsThatLieAboutTheirLayout) {
  struct Case {
    const char* szName;
    CBinary binPayload;
  };
  // Takes the payload by value, so every case patches its own copy.
  auto Patched = [](CBinary binPayload, size_t nWord, uint32_t nValue) {
    PatchWord(binPayload, nWord, nValue);
    return binPayload;
  };
  const CBinary binPlain = Profile(1000, 10, {1, 2, 3}).Encode();
  const CBinary binCoded = ZeroRunPayload(1000, 1004, 10, {5, -1003, 7});
  // 995 is more than one below the first index. The plain 1003 claims four points over three
  // intensities. "Backwards" is -1001 reached at index 1002. "Cut short" leaves word 21 incomplete
  // at 86 bytes. binCoded is 108 bytes, so a total of 112, or a gap of 16 that starts the data at
  // 112, lies past its end.
  const Case cases[] = {
      {"word 21 below word 20", Patched(binPlain, PROFILE_WORD_LAST_INDEX, 995)},
      {"word 21 far below word 20", Patched(binCoded, PROFILE_WORD_LAST_INDEX, 0x80000000)},
      {"plain points past the payload", Patched(binPlain, PROFILE_WORD_LAST_INDEX, 1003)},
      {"plain data start past the payload", Patched(binPlain, PROFILE_WORD_DATA_GAP, 0xFFFFFFFC)},
      {"more points than a profile may have", Patched(binCoded, PROFILE_WORD_LAST_INDEX, 0x7FFFFFFF)},
      // Coded with no words, the claim costs the payload nothing.
      {"2^24 points of nothing", ZeroRunPayload(1, 1 << 24, 10, {})},
      {"one point more than a profile may have",
       ZeroRunPayload(0, static_cast<int32_t>(PROFILE_MAX_POINTS), 10, {})},
      {"zero points per unit", Patched(binPlain, PROFILE_WORD_POINTS_PER_UNIT, 0)},
      {"coded, zero points per unit", ZeroRunPayload(0, 4, 0, {5, -3, 1})},
      {"word 0 smaller than the data start", Patched(binCoded, PROFILE_WORD_TOTAL_SIZE, 95)},
      {"word 0 before a gap's end", Patched(binCoded, PROFILE_WORD_DATA_GAP, 16)},
      {"word 0 past the payload", Patched(binCoded, PROFILE_WORD_TOTAL_SIZE, 96 + 16)},
      {"zero run pointing backwards", ZeroRunPayload(1000, 1004, 10, {5, 6, -1001, 7})},
      {"zero run before the first point", ZeroRunPayload(1000, 1004, 10, {-999, 7})},
      {"zero run far past word 21", ZeroRunPayload(1000, 1004, 10, {5, -2000000000})},
      {"zero run to the largest index", ZeroRunPayload(1000, 1004, 10, {static_cast<int32_t>(0x80000000)})},
      {"value after the last point", ZeroRunPayload(1000, 1001, 10, {1, 2, 3})},
      {"value after a run to the end", ZeroRunPayload(1000, 1004, 10, {-1005, 3})},
      {"header cut short", TEST::Prefix(binPlain, 4 * 21 + 2)},
      {"empty payload", CBinary()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    std::vector<double> vecMass, vecIntensity;
    EXPECT_TRUE(Rejects([&] {
      DecodeProfilePayload(c.binPayload, vecMass, vecIntensity, "Test::Profile", SOURCE_UNIT_ZEL_SPEC_DATA_IMPL);
    }));
  }
}

}  // namespace
}  // namespace ZENIT::VUDA::ZEL
