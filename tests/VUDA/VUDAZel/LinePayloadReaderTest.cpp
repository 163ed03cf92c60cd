/*
 * Checks CLinePayloadReader against payloads encoded by the CLinePayload writer: peak decoding,
 * header extremes, retention time, precursors, the walk over the tagged sub-record area, variable
 * values, and the rejection of payloads patched to misstate their layout. Each test builds a
 * payload with Payload, encodes it and constructs a fresh reader over the bytes. Every reader
 * carries OPERATION and the source unit, and a rejection must report both.
 */
#include "VUDA/VUDAZel/LinePayloadReader.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "SpecDataTestSupport.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "zelwriter/LinePayload.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::VUDA::ZEL {
namespace {

using TEST::PatchU16;
using TEST::PatchU32;
using TEST::PatchWord;
using TEST::Rejects;
using ZELWRITER::CLinePayload;
using ZELWRITER::MakePrecursorSubRecord;
using ZELWRITER::MakeScanInfoSubRecord;
using ZELWRITER::MakeVariableValuesSubRecord;
using ZELWRITER::SSubRecord;
using ZELWRITER::SVariableValue;
using ZRL::GENERIC::CBinary;

constexpr const char* OPERATION = "Test::Line";

// Each call builds a new reader over the same bytes, so tests can call several getters
// independently.
CLinePayloadReader Reader(const CBinary& binPayload) {
  return CLinePayloadReader(binPayload, OPERATION, SOURCE_UNIT_ZEL_SPEC_DATA_IMPL);
}

// Fixed header values that the tests compare against, for example XMin 100 and XMax 2148.
CLinePayload Payload(std::vector<SSubRecord> vecSubRecords, std::vector<CLinePayload::SPeak> vecPeaks = {}) {
  CLinePayload payload;
  payload.m_nTicks = 812345;
  payload.m_fXMin = 100.0f;
  payload.m_fXMax = 2148.0f;
  payload.m_fScanFactorA = 0.5f;
  payload.m_fScanFactorB = 0.25f;
  payload.m_vecSubRecords = std::move(vecSubRecords);
  payload.m_vecPeaks = std::move(vecPeaks);
  return payload;
}

TEST(LinePayloadReader, DecodesPeaksInStoredOrderAsWidenedFloats) {
  const CBinary binPayload =
      Payload({MakeScanInfoSubRecord(1, 2)}, {{300.37f, 1000.5f}, {100.1f, 7.0f}, {341.25f, 0.0f}}).Encode();
  // Prefilled so the checks show that DecodePeaks replaces the vectors' contents instead of
  // appending to them.
  std::vector<double> vecMass = {9.0};
  std::vector<double> vecIntensity = {9.0};
  Reader(binPayload).DecodePeaks(vecMass, vecIntensity);
  // The expected values are float literals widened to double, for example 300.37f rather than
  // 300.37. The order is the stored one, not sorted by mass.
  EXPECT_EQ(vecMass, (std::vector<double>{300.37f, 100.1f, 341.25f}));
  EXPECT_EQ(vecIntensity, (std::vector<double>{1000.5f, 7.0f, 0.0f}));
}

TEST(LinePayloadReader, NoPeaksGiveEmptyVectorsAndTheHeaderExtremes) {
  const CBinary binPayload = Payload({}).Encode();
  std::vector<double> vecMass = {1.0};
  std::vector<double> vecIntensity = {1.0};
  Reader(binPayload).DecodePeaks(vecMass, vecIntensity);
  EXPECT_TRUE(vecMass.empty());
  EXPECT_TRUE(vecIntensity.empty());
  // The extremes come from the header even when there are no peaks.
  EXPECT_EQ(Reader(binPayload).GetXMin(), 100.0f);
  EXPECT_EQ(Reader(binPayload).GetXMax(), 2148.0f);
}

TEST(LinePayloadReader, RetentionTimeUsesTheSinglePrecisionConstants) {
  struct Case {
    uint32_t nTicks;
    float fXMin, fXMax, fFactorA, fFactorB;
    double dExpected;
  };
  // Expected values as an independent writer computed them for the shared golden analyses.
  const Case cases[] = {
      {812345, 100.0f, 2148.0f, 0.5f, 0.25f, 51.98982386873831},
      {852345, 100.0f, 2148.0f, 0.0f, 0.25f, 54.55007986227429},
      {892345, 50.0f, 1074.0f, 0.125f, 2.0f, 57.109823855811555},
      {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0},
      // The largest tick count: the word is unsigned.
      {0xFFFFFFFF, 0.0f, 0.0f, 0.0f, 0.0f, 4294967295.0 * static_cast<double>(6.4e-5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nTicks);
    CLinePayload payload = Payload({});
    payload.m_nTicks = c.nTicks;
    payload.m_fXMin = c.fXMin;
    payload.m_fXMax = c.fXMax;
    payload.m_fScanFactorA = c.fFactorA;
    payload.m_fScanFactorB = c.fFactorB;
    // EXPECT_DOUBLE_EQ allows a few units in the last place, because these values came from
    // another writer.
    EXPECT_DOUBLE_EQ(Reader(payload.Encode()).GetRetentionTime(), c.dExpected);
  }
  // Not the nearest double of 6.4e-5: the float one.
  CLinePayload payload = Payload({});
  payload.m_nTicks = 1000000000;
  payload.m_fScanFactorA = 0.0f;
  // With factor A zero the result is ticks times the float constant widened, 1e9 ×
  // 6.399999983841553e-05 ≈ 63999.9998 rather than 64000, so the comparison is exact.
  EXPECT_EQ(Reader(payload.Encode()).GetRetentionTime(), 1e9 * 6.399999983841553e-05);
}

// A precursor sub-record written byte by byte: form at byte 6, then the words from byte 8.
SSubRecord PrecursorRecord(uint16_t nForm, const std::vector<uint32_t>& vecWords) {
  SSubRecord record{ZELWRITER::SUBRECORD_TAG_PRECURSORS, {}};
  record.binBody << uint16_t{0} << nForm;
  for (uint32_t nWord : vecWords) record.binBody << nWord;
  return record;
}

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Short form 0xBFA0 holds up to four masses and ends before its first 0.0. Long form 0xBFA1
// carries a count word at byte 12 and gives nothing for count 0 or 0xFFFFFFFF. Any other form
// gives nothing. Only the first precursor sub-record counts, wherever it lies in the area.
TEST(LinePayloadReader, PrecursorsInBothFormsEndWhereTheFormSays) {
  struct Case {
    const char* szName;
    std::vector<SSubRecord> vecSubRecords;
    std::vector<double> vecExpected;
  };
  const Case cases[] = {
      {"short form ends before the first 0.0",
       {PrecursorRecord(0xBFA0, {Bits(500.5f), Bits(0.0f), Bits(300.0f), Bits(0.0f)})},
       {500.5}},
      {"short form holds four", {MakePrecursorSubRecord({1.5f, 2.5f, 3.5f, 4.5f}, 0xBFA0)}, {1.5, 2.5, 3.5, 4.5}},
      {"short form starting with 0.0", {PrecursorRecord(0xBFA0, {0, Bits(9.0f), 0, 0})}, {}},
      {"long form", {MakePrecursorSubRecord({622.25f, 400.25f, 0.0f}, 0xBFA1)}, {622.25, 400.25, 0.0}},
      {"long form, count 0", {PrecursorRecord(0xBFA1, {0, 0})}, {}},
      {"long form, count -1", {PrecursorRecord(0xBFA1, {0, 0xFFFFFFFF, Bits(5.0f)})}, {}},
      {"another form", {PrecursorRecord(0xBFA2, {Bits(500.0f), 0, 0, 0})}, {}},
      {"no precursor sub-record", {MakeScanInfoSubRecord(1, 2)}, {}},
      {"after other sub-records",
       {MakeScanInfoSubRecord(1, 2), MakeVariableValuesSubRecord({}), MakePrecursorSubRecord({445.3f}, 0xBFA0)},
       {445.3f}},
      {"the first of two", {MakePrecursorSubRecord({1.0f}, 0xBFA0), MakePrecursorSubRecord({2.0f}, 0xBFA0)}, {1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // Expected entries such as 445.3f are floats widened, matching what the reader returns.
    EXPECT_EQ(Reader(Payload(c.vecSubRecords).Encode()).GetPrecursors(), c.vecExpected);
  }
}

TEST(LinePayloadReader, WalkStopsAtLengthZeroAndNearTheAreaEnd) {
  // A sub-record of length 0 ends the walk: the precursors after it are not seen.
  CBinary binStopped = Payload({MakeScanInfoSubRecord(1, 2), MakePrecursorSubRecord({7.0f}, 0xBFA0)}).Encode();
  // The u16 at the start of the first sub-record, at offset 96, is its length. Setting it to 0
  // stops the walk before the precursors.
  PatchU16(binStopped, 96, 0);
  EXPECT_TRUE(Reader(binStopped).GetPrecursors().empty());

  // A sub-record is looked at only while its start + 8 lies before the area's end: shortening the
  // area to end 8 bytes after the precursor sub-record's start hides it.
  CBinary binShort = Payload({MakeScanInfoSubRecord(1, 2), MakePrecursorSubRecord({7.0f}, 0xBFA0)}).Encode();
  // Word 8 sets the area's size. 20 = 12 + 8 puts the end at 116, exactly the precursor start 108
  // plus 8, which is not before the end, so the record is skipped.
  PatchWord(binShort, 8, 12 + 8);
  EXPECT_TRUE(Reader(binShort).GetPrecursors().empty());
  // 36 = 12 + 24 covers the whole 24-byte short-form record, with 8 header bytes and four mass
  // words.
  PatchWord(binShort, 8, 12 + 24);
  EXPECT_EQ(Reader(binShort).GetPrecursors(), std::vector<double>{7.0});
}

TEST(LinePayloadReader, VariableValuesComeInStoredOrder) {
  const CBinary binPayload =
      Payload({MakeScanInfoSubRecord(1, 2), MakeVariableValuesSubRecord({SVariableValue::FromInteger(30, -5),
                                                                         SVariableValue::FromFloat(5, 1.5f)})})
          .Encode();
  // Pairs come in stored order (30 before 5) with raw bits: the integer -5 as its two's complement
  // 0xFFFFFFFB, and the float 1.5 as its bit pattern.
  const std::vector<SVariableValuePair> vecPairs = Reader(binPayload).GetVariableValues();
  ASSERT_EQ(vecPairs.size(), 2u);
  EXPECT_EQ(vecPairs[0].nVariableId, 30u);
  EXPECT_EQ(vecPairs[0].nBits, 0xFFFFFFFBu);
  EXPECT_EQ(vecPairs[1].nVariableId, 5u);
  EXPECT_EQ(vecPairs[1].nBits, Bits(1.5f));
  // A missing values sub-record gives an empty vector, not a rejection.
  EXPECT_TRUE(Reader(Payload({MakeScanInfoSubRecord(1, 2)}).Encode()).GetVariableValues().empty());
}

// Every part that points outside what holds it rejects the payload; nothing is read outside it.
TEST(LinePayloadReader, RejectsPayloadsThatLieAboutTheirLayout) {
  // The values record is 20 bytes (8 header, a count word, one id and bits pair). The precursor
  // record is 24 bytes (8 header, a word, the count of 2, two masses). The two peaks take 16 bytes
  // after the area.
  const CBinary binGood = Payload({MakeScanInfoSubRecord(1, 2), MakeVariableValuesSubRecord({SVariableValue::FromInteger(1, 2)}),
                                   MakePrecursorSubRecord({5.0f, 6.0f}, 0xBFA1)},
                                  {{100.0f, 1.0f}, {200.0f, 2.0f}})
                              .Encode();
  // Offsets: area at 96; scan info 96..107, values 108..127, precursors 128..151; peaks from 152.
  ASSERT_EQ(binGood.GetSize(), 152u + 16u);
  enum EPart { Peaks, Precursors, Values, RetentionTime };
  struct Case {
    const char* szName;
    void (*patch)(CBinary&);
    EPart ePart;
  };
  // Patched words: 14 holds the peak count, 8 the area size, 2 the area offset. The value count is
  // at 108+8 and the precursor count at 128+12.
  const Case cases[] = {
      {"peak count past the end", [](CBinary& b) { PatchWord(b, 14, 3); }, Peaks},
      {"peak count near 2^32", [](CBinary& b) { PatchWord(b, 14, 0xFFFFFFFF); }, Peaks},
      {"tagged area past the payload", [](CBinary& b) { PatchWord(b, 8, 1000); }, Precursors},
      {"tagged area past the payload, peaks", [](CBinary& b) { PatchWord(b, 8, 1000); }, Peaks},
      {"tagged area offset past the payload", [](CBinary& b) { PatchWord(b, 2, 0xFFFFFFF0); }, Values},
      {"sub-record length 1", [](CBinary& b) { PatchU16(b, 96, 1); }, Precursors},
      {"sub-record length 3", [](CBinary& b) { PatchU16(b, 108, 3); }, Values},
      {"sub-record past the area", [](CBinary& b) { PatchU16(b, 108, 0xFFFF); }, Precursors},
      {"value count past its sub-record", [](CBinary& b) { PatchU32(b, 108 + 8, 3); }, Values},
      {"value count near 2^32", [](CBinary& b) { PatchU32(b, 108 + 8, 0xFFFFFFFF); }, Values},
      {"precursor count past its sub-record", [](CBinary& b) { PatchU32(b, 128 + 12, 3); }, Precursors},
      {"precursor count of 2^31 - 1", [](CBinary& b) { PatchU32(b, 128 + 12, 0x7FFFFFFF); }, Precursors},
      {"short form in a sub-record too short for it",
       [](CBinary& b) {
         PatchU16(b, 128 + 6, 0xBFA0);
         PatchU32(b, 128 + 8, Bits(1.0f));
         PatchU32(b, 128 + 12, Bits(2.0f));
         PatchU32(b, 128 + 16, Bits(3.0f));
         PatchU32(b, 128 + 20, Bits(4.0f));
         PatchU16(b, 128, 20);  // its fourth mass would lie behind it
         // 52 = 12 + 20 + 20 ends the area exactly at the shortened precursor record, so only the
         // short form's need for 24 bytes can reject it.
         PatchWord(b, 8, 52);
       },
       Precursors},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // Each case patches its own copy of the good payload.
    CBinary binPayload = binGood;
    c.patch(binPayload);
    // Built outside Rejects, so constructing a reader over a lying payload must not throw. Only
    // the named getter is expected to.
    const CLinePayloadReader reader = Reader(binPayload);
    std::vector<double> vecMass, vecIntensity;
    switch (c.ePart) {
      case Peaks: EXPECT_TRUE(Rejects([&] { reader.DecodePeaks(vecMass, vecIntensity); })); break;
      case Precursors: EXPECT_TRUE(Rejects([&] { reader.GetPrecursors(); })); break;
      case Values: EXPECT_TRUE(Rejects([&] { reader.GetVariableValues(); })); break;
      case RetentionTime: EXPECT_TRUE(Rejects([&] { reader.GetRetentionTime(); })); break;
    }
  }
}

TEST(LinePayloadReader, RejectsPayloadsShorterThanTheHeaderWordsRead) {
  const CBinary binGood = Payload({MakeScanInfoSubRecord(1, 2)}).Encode();
  // The cut leaves 75 bytes. Word 18 needs bytes 72 to 75, so it is incomplete.
  const CBinary binCut = TEST::Prefix(binGood, 4 * 18 + 3);  // word 18 incomplete
  EXPECT_TRUE(Rejects([&] { Reader(binCut).GetRetentionTime(); }));
  // XMax still reads from the cut payload, so each getter checks only the header words it actually
  // reads.
  EXPECT_EQ(Reader(binCut).GetXMax(), 2148.0f);
  EXPECT_TRUE(Rejects([&] { Reader(CBinary()).GetXMin(); }));
}

TEST(LinePayloadReader, RejectionNamesTheOperationAndItsUnit) {
  CBinary binPayload = Payload({}).Encode();
  // A peak count of 1 with no peak bytes behind it.
  PatchWord(binPayload, 14, 1);
  std::vector<double> vecMass, vecIntensity;
  try {
    Reader(binPayload).DecodePeaks(vecMass, vecIntensity);
    FAIL() << "accepted";
  } catch (const CVUDAZrlException& e) {
    // The message must begin with the operation name followed by a space.
    EXPECT_EQ(std::string(e.what()).rfind(std::string(OPERATION) + " ", 0), 0u) << e.what();
    EXPECT_EQ(e.GetSourceFile(), SOURCE_UNIT_ZEL_SPEC_DATA_IMPL);
    EXPECT_GT(e.GetLine(), 0);
  }
  // The vectors started empty and stay empty, so nothing is appended before the rejection.
  EXPECT_TRUE(vecMass.empty());
}

}  // namespace
}  // namespace ZENIT::VUDA::ZEL
