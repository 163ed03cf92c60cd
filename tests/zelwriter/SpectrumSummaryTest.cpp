/*
 * Checks spectrum summaries byte for byte in each summary format, the split of 64-bit ticks into
 * low and high words, the refusal of encodings a reader could not take back, and the order
 * SummaryFormatAtLeast gives the formats. The last test decodes random records with
 * ReadSummaryFields. That reader follows the field table and fails on leftover bytes, so the
 * encoder and the layout are checked against each other.
 */
#include "zelwriter/SpectrumSummary.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/zelwriter/HexBytes.h"
#include "tests/zelwriter/SummaryFields.h"
#include "zelwriter/DeterministicRandom.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {
namespace {

using TEST::Bytes;
using TEST::Hex;
using ZRL::GENERIC::CBinary;

// Every field gets a distinct value so that each one can be found in the hex: 123456 is written
// little-endian as 40e20100.
CSpectrumSummary TinySummary() {
  CSpectrumSummary summary;
  summary.m_nTicks = 123456;  // 0x0001E240
  summary.m_nSpectrumNumber = 9;
  summary.m_vecPrecursors = {1.0f, 2.5f};
  summary.m_nDetail2 = 0xA1;
  summary.m_arnDetails4 = {1, 2, 3, 4};
  summary.m_nDetail5 = 0x55;
  summary.m_nDetail6 = 0x66;
  summary.m_nDetail9 = 0x99;
  summary.m_binDetails11.Append("\x01\x02", 2);
  return summary;
}

TEST(SpectrumSummary, EncodesEachFormatFieldByField) {
  const std::string strFirst = "40e20100 a1000000";
  const std::string strNumberAndDetails = "09000000 01000000 02000000 03000000 04000000";
  // Fields of format 3 and later: detail 6, the ticks again as low and high words, detail 9, then
  // the precursors as byte length 8 followed by 1.0f and 2.5f, then details 11 as length 2 and its
  // two bytes. Detail 5 is written only by format 2.
  const std::string strNewer =
      "66000000 40e20100 00000000 99000000 08000000 0000803f 00002040 02000000 0102";
  struct Case {
    uint32_t nFormat;
    std::string strExpected;
  };
  const Case cases[] = {
      {SUMMARY_FORMAT_1, strFirst},
      {SUMMARY_FORMAT_2, strFirst + strNumberAndDetails + "55000000"},
      {SUMMARY_FORMAT_3, strFirst + strNumberAndDetails + strNewer},
      {SUMMARY_FORMAT_4, strFirst + strNumberAndDetails + strNewer},
      {SUMMARY_FORMAT_0, strFirst + strNumberAndDetails + strNewer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.nFormat);
    EXPECT_EQ(Bytes(TinySummary().Encode(c.nFormat)), Hex(c.strExpected));
  }
}

TEST(SpectrumSummary, SplitsTicksBeyond32BitsIntoLowAndHighWords) {
  CSpectrumSummary summary = TinySummary();
  // 0x100000005 has low word 5 and high word 1. The leading ticks field keeps only the low word,
  // and the empty precursors and details 11 each leave just a zero length.
  summary.m_nTicks = 0x100000005ull;
  summary.m_vecPrecursors.clear();
  summary.m_binDetails11 = CBinary();
  EXPECT_EQ(Bytes(summary.Encode(SUMMARY_FORMAT_4)),
            Hex("05000000 a1000000 09000000 01000000 02000000 03000000 04000000"
                "66000000 05000000 01000000 99000000 00000000 00000000"));
}

TEST(SpectrumSummary, RefusesWhatAReaderCouldNotReadBack) {
  CSpectrumSummary summary = TinySummary();
  // Neither value is accepted as a summary format.
  EXPECT_THROW(summary.Encode(0xBFA00005), std::invalid_argument);
  EXPECT_THROW(summary.Encode(7), std::invalid_argument);
  // Ticks of 2^32 need a high word, so only formats 4 and 0 accept them.
  summary.m_nTicks = 1ull << 32;
  EXPECT_THROW(summary.Encode(SUMMARY_FORMAT_1), std::invalid_argument);
  EXPECT_THROW(summary.Encode(SUMMARY_FORMAT_3), std::invalid_argument);
  EXPECT_NO_THROW(summary.Encode(SUMMARY_FORMAT_4));
  EXPECT_NO_THROW(summary.Encode(SUMMARY_FORMAT_0));
}

TEST(SpectrumSummary, FormatsCompareAsSignedNumbers) {
  // Format 0 ranks above format 4, so the order does not follow the names.
  EXPECT_TRUE(SummaryFormatAtLeast(SUMMARY_FORMAT_0, SUMMARY_FORMAT_4));
  EXPECT_TRUE(SummaryFormatAtLeast(SUMMARY_FORMAT_4, SUMMARY_FORMAT_3));
  EXPECT_FALSE(SummaryFormatAtLeast(SUMMARY_FORMAT_1, SUMMARY_FORMAT_2));
  EXPECT_FALSE(SummaryFormatAtLeast(SUMMARY_FORMAT_4, SUMMARY_FORMAT_0));
}

TEST(SpectrumSummary, ManyRecordsReadBackByTheFieldTable) {
  CDeterministicRandom random(17);
  for (uint32_t nFormat : {SUMMARY_FORMAT_1, SUMMARY_FORMAT_2, SUMMARY_FORMAT_3, SUMMARY_FORMAT_4,
                           SUMMARY_FORMAT_0}) {
    for (int i = 0; i < 50; ++i) {
      CSpectrumSummary summary;
      const bool bWide = SummaryFormatAtLeast(nFormat, SUMMARY_FORMAT_4);
      // Formats before 4 have only a 32-bit ticks field, so their ticks are kept to 32 bits. Wide
      // formats get up to 44 bits, which exercises the high word.
      summary.m_nTicks = bWide ? random.NextU64() >> 20 : random.NextU64() >> 32;
      summary.m_nSpectrumNumber = random.Below(100000);
      summary.m_nDetail2 = random.Below(7);
      for (uint32_t j = random.Below(4); j > 0; --j)
        summary.m_vecPrecursors.push_back(static_cast<float>(random.Uniform(100, 2000)));
      for (uint32_t j = random.Below(5); j > 0; --j) summary.m_binDetails11 << uint8_t{0x5A};
      SCOPED_TRACE(testing::Message() << std::hex << nFormat << " case " << std::dec << i);
      const TEST::SSummaryFields back = TEST::ReadSummaryFields(summary.Encode(nFormat), nFormat);
      EXPECT_EQ(back.nTicks, summary.m_nTicks);
      if (SummaryFormatAtLeast(nFormat, SUMMARY_FORMAT_2)) {
        EXPECT_EQ(back.nSpectrumNumber, summary.m_nSpectrumNumber);
      }
      if (SummaryFormatAtLeast(nFormat, SUMMARY_FORMAT_3)) {
        EXPECT_EQ(back.vecPrecursors, summary.m_vecPrecursors);
      }
    }
  }
}

}  // namespace
}  // namespace ZENIT::ZELWRITER
