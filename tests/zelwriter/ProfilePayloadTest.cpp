/*
 * Checks the profile payload encoder: whole payloads against hand-written bytes for plain,
 * zero-run and gapped profiles, the zero-run word code on its own, the refusals of values the
 * format cannot hold, and 200 random profiles decoded back by DecodeLikeAReader. CProfilePayload
 * takes its settings in public members: points per unit, first index, zero-run flag, gap and
 * intensities. Encode turns these into a header followed by the data words.
 */
#include "zelwriter/ProfilePayload.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "ZRL/ZRLGeneric/Coding.h"
#include "tests/zelwriter/HexBytes.h"
#include "zelwriter/DeterministicRandom.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {
namespace {

using TEST::Bytes;
using TEST::Hex;
using ZRL::GENERIC::CBinary;

// A header with the given words 0, 1, 12, 18, 20, 21 and zeros elsewhere.
std::string HeaderHex(const char* szTotal, const char* szFormat, const char* szGap,
                      const char* szPpu, const char* szFirst, const char* szLast) {
  const std::string z = "00000000";
  std::string s = std::string(szTotal) + szFormat;
  // Words 2 to 11 are zero.
  for (int i = 2; i < 12; ++i) s += z;
  s += szGap;
  for (int i = 13; i < 18; ++i) s += z;
  // After word 18 come a zero word 19, words 20 and 21, and two zero words. That makes 24 words,
  // the 96 bytes the reader's comment adds to word 12.
  s += std::string(szPpu) + z + szFirst + szLast + z + z;
  return s;
}

TEST(ProfilePayload, EncodesPlainZeroRunAndGappedProfiles) {
  struct Case {
    const char* szName;
    bool bZeroRun;
    uint32_t nGap;
    std::vector<int32_t> vecIntensities;
    std::string strExpected;
  };
  // Each of the three non-empty cases ends in three data words. Plain has three points. Zero-run
  // turns five points into 5, a skip word and 7. The gapped case has two filler words, then its
  // one point. Word 0 is therefore the same for all three, and the empty case is the header alone.
  // The last index is the first index plus the count less one, so the empty case stores one below
  // the first.
  const Case cases[] = {
      {"plain", false, 0, {5, -3, 0},
       HeaderHex("6c000000", "00000000", "00000000", "0a000000", "e8030000", "ea030000") +
           "05000000 fdffffff 00000000"},
      {"zero-run", true, 0, {5, 0, 0, 7, 0},
       HeaderHex("6c000000", "01000380", "00000000", "0a000000", "e8030000", "ec030000") +
           "05000000 15fcffff 07000000"},
      {"gap", false, 8, {1},
       HeaderHex("6c000000", "00000000", "08000000", "0a000000", "e8030000", "e8030000") +
           "eeeeeeee eeeeeeee 01000000"},
      {"empty", false, 0, {},
       HeaderHex("60000000", "00000000", "00000000", "0a000000", "e8030000", "e7030000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    CProfilePayload payload;
    // All cases share 10 points per unit and a first index of 1000.
    payload.m_nPointsPerUnit = 10;
    payload.m_nFirstIndex = 1000;
    payload.m_bZeroRun = c.bZeroRun;
    payload.m_nGap = c.nGap;
    payload.m_vecIntensities = c.vecIntensities;
    EXPECT_EQ(Bytes(payload.Encode()), Hex(c.strExpected));
  }
}

TEST(ProfilePayload, ZeroRunCodeSkipsRunsAndDropsTrailingZeros) {
  struct Case {
    std::vector<int32_t> vecIntensities;
    int32_t nFirstIndex;
    std::vector<int32_t> vecWords;
  };
  // A negative word -n means that the next point is index n. {0, 0, 5} from index 10 becomes -12,
  // 5, skipping the zeros at 10 and 11. {5, 0, 0, 7, 0} from 1000 becomes 5, -1003, 7, and its
  // last zero is not written because the header's last index already fixes the count.
  const Case cases[] = {
      {{}, 10, {}},
      {{0, 0, 0}, 10, {}},
      {{1, 2, 3}, 10, {1, 2, 3}},
      {{0, 5}, 10, {0, 5}},  // a single zero costs a word either way
      {{0, 0, 5}, 10, {-12, 5}},
      {{5, 0, 0, 7, 0}, 1000, {5, -1003, 7}},
      {{0, 0, 0, 0, 9, 0, 3}, 0, {-4, 9, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.vecIntensities));
    EXPECT_EQ(CProfilePayload::ZeroRunCode(c.vecIntensities, c.nFirstIndex), c.vecWords);
  }
}

TEST(ProfilePayload, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* szName;
    int32_t nPpu;
    int32_t nFirst;
    bool bZeroRun;
    uint32_t nGap;
    std::vector<int32_t> vecIntensities;
  };
  // Refused are: points per unit that are not positive, and a gap that is not whole words. In
  // zero-run code, negative intensities are refused because they would read as skip words, and so
  // is a first index below 0, which a negated skip word cannot name. Last, a first index of
  // INT32_MAX with two points would put the last index past 32 bits.
  const Case cases[] = {
      {"no points per unit", 0, 0, false, 0, {1}},
      {"negative points per unit", -10, 0, false, 0, {1}},
      {"gap of odd bytes", 10, 0, false, 6, {1}},
      {"negative zero-run intensity", 10, 0, true, 0, {1, -1}},
      {"zero-run below index 0", 10, -5, true, 0, {1}},
      {"indices beyond 32 bits", 10, std::numeric_limits<int32_t>::max(), false, 0, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    CProfilePayload payload;
    payload.m_nPointsPerUnit = c.nPpu;
    payload.m_nFirstIndex = c.nFirst;
    payload.m_bZeroRun = c.bZeroRun;
    payload.m_nGap = c.nGap;
    payload.m_vecIntensities = c.vecIntensities;
    EXPECT_THROW(payload.Encode(), std::invalid_argument);
  }
}

// Decodes as a reader does: N points from words 20 and 21; plain integers, or the zero-run walk
// over (word 0 - word 12 - 96) / 4 words from byte word 12 + 96.
std::vector<int32_t> DecodeLikeAReader(const CBinary& binary) {
  const uint8_t* p = binary.GetData();
  auto word = [&](size_t nWord) { return ZRL::GENERIC::DecodeFixed32(p + 4 * nWord); };
  const auto nFirst = static_cast<int32_t>(word(PROFILE_WORD_FIRST_INDEX));
  const auto nLast = static_cast<int32_t>(word(PROFILE_WORD_LAST_INDEX));
  // Count comes from last − first + 1, which is 0 for an empty profile.
  const size_t nCount = static_cast<size_t>(nLast - nFirst + 1);
  // Data starts after the header and the gap; the gap's bytes are never read.
  const size_t nStart = word(PROFILE_WORD_DATA_GAP) + PAYLOAD_HEADER_SIZE;
  // Word 0 must equal the payload's whole size.
  EXPECT_EQ(word(PROFILE_WORD_TOTAL_SIZE), binary.GetSize());
  std::vector<int32_t> vecOut(nCount, 0);
  if (word(PROFILE_WORD_FORMAT) != PROFILE_FORMAT_ZERO_RUN) {
    // Plain data must be exactly one word per point, with nothing after it.
    EXPECT_EQ(nStart + 4 * nCount, binary.GetSize());
    for (size_t i = 0; i < nCount; ++i)
      vecOut[i] = static_cast<int32_t>(ZRL::GENERIC::DecodeFixed32(p + nStart + 4 * i));
    return vecOut;
  }
  // In zero-run code the number of words comes only from the total size.
  const size_t nWords = (word(PROFILE_WORD_TOTAL_SIZE) - nStart) / 4;
  // 64-bit so that negating a skip word and comparing indices cannot overflow.
  int64_t nPoint = nFirst;
  for (size_t i = 0; i < nWords; ++i) {
    const auto v = static_cast<int32_t>(ZRL::GENERIC::DecodeFixed32(p + nStart + 4 * i));
    // A non-negative word is the value of the current point. Points that no word reaches stay
    // zero, which is how skipped runs and dropped trailing zeros come back.
    if (v >= 0) {
      EXPECT_LT(nPoint - nFirst, static_cast<int64_t>(nCount)) << "word beyond the last point";
      if (nPoint - nFirst < static_cast<int64_t>(nCount)) vecOut[static_cast<size_t>(nPoint - nFirst)] = v;
      ++nPoint;
    } else {
      // A skip word must move forward, or the walk would write points twice.
      EXPECT_GT(-static_cast<int64_t>(v), nPoint) << "skip word that does not advance";
      nPoint = -static_cast<int64_t>(v);
    }
  }
  return vecOut;
}

TEST(ProfilePayload, RandomProfilesDecodeToTheirIntensities) {
  CDeterministicRandom random(11);
  for (int i = 0; i < 200; ++i) {
    const bool bZeroRun = i % 2 == 1;
    CProfilePayload payload;
    // Points per unit stay between 1 and 30, and the gap a multiple of 4, so every round is
    // encodable.
    payload.m_nPointsPerUnit = 1 + static_cast<int32_t>(random.Below(30));
    payload.m_nFirstIndex = static_cast<int32_t>(random.Below(100000));
    payload.m_bZeroRun = bZeroRun;
    payload.m_nGap = 4 * random.Below(4);
    // The zero chance is drawn per profile, so some profiles are mostly zeros and give long runs
    // to skip.
    const uint32_t nZeroChance = random.Below(100);
    for (uint32_t j = random.Below(300); j > 0; --j) {
      // Plain profiles may go down to -100; zero-run profiles stay non-negative, as the format
      // requires.
      int32_t nValue = static_cast<int32_t>(random.Below(5000)) - (bZeroRun ? 0 : 100);
      if (random.Below(100) < nZeroChance) nValue = 0;
      payload.m_vecIntensities.push_back(nValue);
    }
    SCOPED_TRACE(i);
    EXPECT_EQ(DecodeLikeAReader(payload.Encode()), payload.m_vecIntensities);
  }
}

}  // namespace
}  // namespace ZENIT::ZELWRITER
