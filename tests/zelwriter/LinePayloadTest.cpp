/*
 * Checks the line payload encoder in four ways: each sub-record maker against bytes worked out by
 * hand, the inputs a reader could not carry, one whole payload of header, tagged sub-record area
 * and peaks, and 100 random payloads. The random payloads are read back by ReadLikeAReader, which
 * walks the encoded bytes the way a reader does. The makers build SSubRecord values, and these are
 * pushed into CLinePayload::m_vecSubRecords. Encode lays them out after the header in the order
 * they were pushed, and the peaks follow the area.
 */
#include "zelwriter/LinePayload.h"

#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>

#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "tests/zelwriter/HexBytes.h"
#include "zelwriter/DeterministicRandom.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {
namespace {

using TEST::Bytes;
using TEST::Hex;
using ZRL::GENERIC::CBinary;
using ZRL::GENERIC::CBinaryReader;

TEST(LinePayload, SubRecordsHaveTheirByteLayout) {
  // szExpectedBody holds the sub-record body only; Encode later puts a length half-word and a tag
  // half-word in front of it, as the strArea of the next test shows.
  struct Case {
    const char* szName;
    SSubRecord record;
    const char* szExpectedBody;
  };
  // The short form always fills four float slots and zeroes the unused ones. The long form writes
  // a count word followed by exactly that many floats. Values are a count word followed by one id
  // word and one value word per entry.
  const Case cases[] = {
      {"short precursors", MakePrecursorSubRecord({500.5f}, PRECURSOR_FORM_SHORT),
       "0000 a0bf 0040fa43 00000000 00000000 00000000"},
      {"four short precursors",
       MakePrecursorSubRecord({1.0f, 2.0f, 3.0f, 4.0f}, PRECURSOR_FORM_SHORT),
       "0000 a0bf 0000803f 00000040 00004040 00008040"},
      {"long precursors", MakePrecursorSubRecord({500.5f, 300.0f}, PRECURSOR_FORM_LONG),
       "0000 a1bf 00000000 02000000 0040fa43 00009643"},
      {"no long precursors", MakePrecursorSubRecord({}, PRECURSOR_FORM_LONG),
       "0000 a1bf 00000000 00000000"},
      {"values",
       MakeVariableValuesSubRecord({SVariableValue::FromInteger(7, -2),
                                    SVariableValue::FromFloat(30, 1.5f)}),
       "00000000 02000000 07000000 feffffff 1e000000 0000c03f"},
      {"no values", MakeVariableValuesSubRecord({}), "00000000 00000000"},
      {"scan info", MakeScanInfoSubRecord(0x12345678, 2), "78563412 02000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // Only the body is compared here; the tag is kept apart in SSubRecord::nTag.
    EXPECT_EQ(Bytes(c.record.binBody), Hex(c.szExpectedBody));
  }
  // Tags are checked on two cases only, the first precursor case and the first values case.
  EXPECT_EQ(cases[0].record.nTag, SUBRECORD_TAG_PRECURSORS);
  EXPECT_EQ(cases[4].record.nTag, SUBRECORD_TAG_VARIABLES);
}

TEST(LinePayload, RefusesPrecursorsTheFormCannotCarry) {
  // Five precursors are more than the four slots the short form has.
  EXPECT_THROW(MakePrecursorSubRecord({1, 2, 3, 4, 5}, PRECURSOR_FORM_SHORT), std::invalid_argument);
  // In the short form a zero slot ends the list for a reader, so a zero precursor would cut it
  // short.
  EXPECT_THROW(MakePrecursorSubRecord({500.0f, 0.0f}, PRECURSOR_FORM_SHORT), std::invalid_argument);
  // The form value is neither PRECURSOR_FORM_SHORT nor PRECURSOR_FORM_LONG.
  EXPECT_THROW(MakePrecursorSubRecord({500.0f}, 0xBFA2), std::invalid_argument);
  // At 8 bytes per value, 9000 values make 72000 bytes, more than the 16-bit length half-word can
  // count.
  EXPECT_THROW(MakeVariableValuesSubRecord(std::vector<SVariableValue>(9000)), std::invalid_argument);
}

TEST(LinePayload, EncodesHeaderTaggedAreaAndPeaks) {
  CLinePayload payload;
  payload.m_nTicks = 0x100000010ull;  // only the low word is stored
  payload.m_fXMin = 100.0f;
  payload.m_fXMax = 200.0f;
  payload.m_fScanFactorA = 0.5f;
  payload.m_fScanFactorB = 0.25f;
  payload.m_vecSubRecords.push_back(MakePrecursorSubRecord({500.5f}, PRECURSOR_FORM_SHORT));
  payload.m_vecSubRecords.push_back(MakeVariableValuesSubRecord({SVariableValue::FromInteger(7, 1)}));
  payload.m_vecPeaks = {{150.0f, 10.0f}};
  // The header takes 24 words. The tagged area starts right after it, and the single peak follows
  // the area as a mass float and an intensity float.
  const std::string strHeader =
      "00000000 00000000 60000000 00000000 00000000 00000000 00000000 00000000"
      "2c000000 10000000 0000c842 00004843 00000000 00000000 01000000 00000000"
      "00000000 0000003f 0000803e 00000000 00000000 00000000 00000000 00000000";
  // Each sub-record's length counts its own four header bytes. The precursor body of 20 bytes
  // becomes a record of 24 bytes, and the values body of 16 bytes a record of 20.
  const std::string strArea =
      "1800 0a00 0000 a0bf 0040fa43 00000000 00000000 00000000"
      "1400 0800 00000000 01000000 07000000 01000000";
  EXPECT_EQ(Bytes(payload.Encode()), Hex(strHeader + strArea + "00001643 00002041"));
}

TEST(LinePayload, RefusesSubRecordsThatReadersWouldSkipOrMisread) {
  CLinePayload payload;
  // A 4-byte body makes a record of 8 bytes. The walk only enters a record while more than 8 bytes
  // remain (nAt + 8 < nAreaEnd), so a reader would skip this record at the end of the area.
  payload.m_vecSubRecords.push_back({3, CBinary("\x01\x02\x03\x04", 4)});  // 8 bytes in all
  EXPECT_THROW(payload.Encode(), std::invalid_argument);
  // A body of SUBRECORD_MAX_SIZE plus the four header bytes passes the limit.
  payload.m_vecSubRecords.back().binBody.Resize(SUBRECORD_MAX_SIZE);
  EXPECT_THROW(payload.Encode(), std::invalid_argument);
}

// Walks a payload as a reader does: peaks right after the tagged area, sub-records by their
// length words, precursors in either form.
struct SLineReadBack {
  // Holds only the 32-bit tick word the header stores.
  uint32_t nTicks = 0;
  std::vector<float> vecPrecursors;
  std::vector<SVariableValue> vecValues;
  std::vector<CLinePayload::SPeak> vecPeaks;
};

SLineReadBack ReadLikeAReader(const CBinary& binary) {
  const uint8_t* p = binary.GetData();
  // LINE_WORD_* constants are word indices, hence the multiplication by 4; sub-record fields are
  // read at byte offsets.
  auto word = [&](size_t nOffset) { return ZRL::GENERIC::DecodeFixed32(p + nOffset); };
  auto half = [&](size_t nOffset) { return ZRL::GENERIC::DecodeFixed16(p + nOffset); };
  auto real = [&](size_t nOffset) { return std::bit_cast<float>(word(nOffset)); };
  SLineReadBack back;
  back.nTicks = word(4 * LINE_WORD_TICKS);
  const uint32_t nAreaStart = word(4 * LINE_WORD_AREA_OFFSET);
  const uint32_t nAreaEnd = nAreaStart + word(4 * LINE_WORD_AREA_LENGTH);
  // More than 8 bytes must remain, so the length, the tag and at least the form or count word are
  // present.
  for (uint32_t nAt = nAreaStart; nAt + 8 < nAreaEnd;) {
    const uint16_t nLength = half(nAt);
    // A zero length would never advance nAt, so it ends the walk.
    if (nLength == 0) break;
    if (half(nAt + 2) == SUBRECORD_TAG_PRECURSORS) {
      // The form half-word sits at byte 6 of the record, after length, tag and the first two body
      // bytes.
      if (half(nAt + 6) == PRECURSOR_FORM_SHORT) {
        // Reading stops at the first zero slot or after four slots.
        for (uint32_t i = 0; i < 4 && real(nAt + 8 + 4 * i) != 0.0f; ++i)
          back.vecPrecursors.push_back(real(nAt + 8 + 4 * i));
      } else if (half(nAt + 6) == PRECURSOR_FORM_LONG) {
        // The long form has its count at record byte 12 and its floats from byte 16 on.
        for (int32_t i = 0; i < static_cast<int32_t>(word(nAt + 12)); ++i)
          back.vecPrecursors.push_back(real(nAt + 16 + 4 * i));
      }
    } else if (half(nAt + 2) == SUBRECORD_TAG_VARIABLES) {
      // The values record has its count at byte 8, then 8-byte id/value pairs from byte 12.
      for (uint32_t i = 0; i < word(nAt + 8); ++i)
        back.vecValues.push_back({word(nAt + 12 + 8 * i), word(nAt + 16 + 8 * i)});
    }
    // Records with other tags, such as scan info, are stepped over by their length alone.
    nAt += nLength;
  }
  // Peaks start exactly where the tagged area ends.
  for (uint32_t i = 0; i < word(4 * LINE_WORD_PEAK_COUNT); ++i)
    back.vecPeaks.push_back({real(nAreaEnd + 8 * i), real(nAreaEnd + 8 * i + 4)});
  // Fails if the encoder wrote anything after the last peak.
  EXPECT_EQ(nAreaEnd + 8 * back.vecPeaks.size(), binary.GetSize()) << "bytes after the peaks";
  return back;
}

TEST(LinePayload, RandomPayloadsReadBackThroughTheTaggedAreaWalk) {
  CDeterministicRandom random(5);
  for (int i = 0; i < 100; ++i) {
    CLinePayload payload;
    // The shift keeps ticks within the 32 bits the header stores, so the read-back compares
    // exactly.
    payload.m_nTicks = random.NextU64() >> 32;
    std::vector<float> vecPrecursors;
    for (uint32_t j = random.Below(5); j > 0; --j)
      vecPrecursors.push_back(static_cast<float>(random.Uniform(100, 2000)));
    std::vector<SVariableValue> vecValues;
    for (uint32_t j = random.Below(20); j > 0; --j)
      vecValues.push_back(SVariableValue::FromInteger(random.Below(100), static_cast<int32_t>(random.NextU64())));
    // Scan info comes first with a tag the walk does not decode, so the read-back also proves that
    // skipping by length works.
    payload.m_vecSubRecords.push_back(MakeScanInfoSubRecord(i, 1));
    if (!vecPrecursors.empty())
      payload.m_vecSubRecords.push_back(MakePrecursorSubRecord(
          vecPrecursors, vecPrecursors.size() <= 4 && i % 2 == 0 ? PRECURSOR_FORM_SHORT : PRECURSOR_FORM_LONG));
    // Pushed even when empty, which exercises a count of zero.
    payload.m_vecSubRecords.push_back(MakeVariableValuesSubRecord(vecValues));
    for (uint32_t j = random.Below(30); j > 0; --j)
      payload.m_vecPeaks.push_back({static_cast<float>(random.Uniform(50, 3000)),
                                    static_cast<float>(random.Uniform(0, 1e6))});
    SCOPED_TRACE(i);
    const SLineReadBack back = ReadLikeAReader(payload.Encode());
    EXPECT_EQ(back.nTicks, payload.m_nTicks);
    EXPECT_EQ(back.vecPrecursors, vecPrecursors);
    EXPECT_EQ(back.vecValues, vecValues);
    ASSERT_EQ(back.vecPeaks.size(), payload.m_vecPeaks.size());
    for (size_t j = 0; j < back.vecPeaks.size(); ++j) {
      EXPECT_EQ(back.vecPeaks[j].fMass, payload.m_vecPeaks[j].fMass);
      EXPECT_EQ(back.vecPeaks[j].fIntensity, payload.m_vecPeaks[j].fIntensity);
    }
  }
}

}  // namespace
}  // namespace ZENIT::ZELWRITER
