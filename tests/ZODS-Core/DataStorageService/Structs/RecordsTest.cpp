// The four stored records: fields by version, fresh values for what a version lacks, the byte
// size every version must have, and the refusal of versions a record does not know.

#include <gtest/gtest.h>

#include <functional>

#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/MethodDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/SampleDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/UserEntry.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace Tamrel {
namespace {

using ZENIT::ZRL::GENERIC::CBinary;
using ZENIT::ZRL::GENERIC::CBinaryReader;
using ZENIT::ZRL::GENERIC::CDateTime;
using ZENIT::ZRL::GENERIC::CDateTimeTZI;
using ZENIT::ZRL::GENERIC::CVersionNumber;
using ZENIT::ZRL::GENERIC::CZrlSuppException;

// Sizes of the stored parts, counted from the layouts: an empty string is magic, count and its 0
// byte; a CDateTime is magic, version and 8 bytes; a CDateTimeTZI wraps one with 3 more bytes.
constexpr size_t HEAD = 8;  // record magic and version
// 4 magic bytes, a 4-byte count and the 0 byte make 9.
constexpr size_t EMPTY_STRING = 9;
// 4 magic bytes, 4 version bytes and 8 bytes of value make 16.
constexpr size_t DATE_TIME = 16;
// The 8 is the wrapper's own magic and version, so 8 + 16 + 3 = 27.
constexpr size_t DATE_TIME_TZI = 8 + DATE_TIME + 3;

// Reading must consume exactly the bytes written, so a field read that the writer skipped, or the
// reverse, shows up as bytes left over.
template <typename TRecord>
TRecord Decode(const CBinary& binary) {
  CBinaryReader reader(binary);
  TRecord record;
  record.ReadFrom(reader);
  EXPECT_EQ(reader.GetRemaining(), 0u) << "bytes left after the record";
  return record;
}

// Returns 0 when the call throws nothing; exceptions of other types pass through and fail the
// test.
uint32_t LibraryCodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const CZrlSuppException& e) {
    return e.GetLibraryErrorCode();
  }
  return 0;
}

// Every field gets a distinct value, so a field read from the wrong place shows. m_arnValues holds
// 100 + index, and the ID getters checked below read back 100, 105 and 110, the values at indexes
// 0, 5 and 10.
CAnalysisDataEntry FullAnalysis(const CVersionNumber& version) {
  CAnalysisDataEntry entry;
  entry.m_version = version;
  entry.m_nAnalysisIdLow = 11;
  entry.m_nAnalysisIdHigh = 12;
  entry.m_strText1 = "text 1";
  for (int i = 0; i < ANALYSIS_VALUE_COUNT; ++i) entry.m_arnValues[static_cast<size_t>(i)] = 100u + static_cast<uint32_t>(i);
  entry.m_nValueV2 = 20;
  entry.m_acquisitionDateTime = CDateTimeTZI(CDateTime(2004, 3, 15, 8, 20, 30, 5), true, 60);
  entry.m_strText2 = "text 2";
  entry.m_bFlag = true;
  entry.m_strText3 = "text 3";
  entry.m_nValue = 33;
  entry.m_arbFlags = {true, false, true, true};
  entry.m_arnValues4 = {41, 42, 43, 44};
  entry.m_arnValuesV2 = {51, 52};
  entry.m_nStatus = 3;
  return entry;
}

// Every version is written from the same full entry. What a version does not store must read back
// as a fresh entry's value, and the byte size shows which fields were written.
TEST(StructsAnalysisEntry, FieldsFollowTheStoredVersion) {
  struct SCase {
    CVersionNumber version;
    size_t nSize;
  };
  // After the head come two ID words, "text 1" as 9 + 6, the 56 bytes of m_arnValues, a plain
  // date-time, then "text 2" and "text 3" as 2 * 9 + 12, then 1, 4, 4 and 16 bytes: 158 in all.
  // Version 1.1 swaps in the zoned date-time for 169 bytes, 2.0 adds 4 + 8 for 181, and 2.1 adds 4
  // for 185; 0.9 stores the head alone.
  const size_t nV10 = HEAD + 8 + EMPTY_STRING + 6 + 56 + DATE_TIME + 2 * EMPTY_STRING + 12 + 1 + 4 + 4 + 16;
  const std::vector<SCase> vecCases = {
      {{0, 9}, HEAD},
      {{1, 0}, nV10},
      {{1, 1}, nV10 - DATE_TIME + DATE_TIME_TZI},
      {{2, 0}, nV10 - DATE_TIME + DATE_TIME_TZI + 4 + 8},
      {{2, 1}, nV10 - DATE_TIME + DATE_TIME_TZI + 4 + 8 + 4},
  };
  const CAnalysisDataEntry fresh;
  const uint32_t U = RECORD_UNSET;
  for (const SCase& c : vecCases) {
    SCOPED_TRACE(c.version.AsString());
    const CAnalysisDataEntry source = FullAnalysis(c.version);
    CBinary binary;
    source.WriteTo(binary);
    EXPECT_EQ(binary.GetSize(), c.nSize);
    const auto entry = Decode<CAnalysisDataEntry>(binary);
    const uint32_t v = c.version.AsLong();
    // AsLong puts the major number in the upper 16 bits, so 1.0 is 0x10000, 2.1 is 0x20001, and
    // 0.9 is 9, below both thresholds.
    const bool b10 = v >= 0x10000u;
    const bool b20 = v >= 0x20000u;
    EXPECT_EQ(entry.m_version, c.version);
    EXPECT_EQ(entry.m_nAnalysisIdLow, b10 ? 11u : U);
    EXPECT_EQ(entry.m_nAnalysisIdHigh, b10 ? 12u : U);
    EXPECT_EQ(entry.m_strText1, b10 ? "text 1" : "");
    EXPECT_EQ(entry.m_arnValues, b10 ? source.m_arnValues : fresh.m_arnValues);
    EXPECT_EQ(entry.GetMethodIdLow(), b10 ? 100u : U);
    EXPECT_EQ(entry.GetSampleIdHigh(), b10 ? 105u : U);
    EXPECT_EQ(entry.GetOperatorIdLow(), b10 ? 110u : U);
    EXPECT_EQ(entry.m_nValueV2, b20 ? 20u : U);
    if (v == 0x10000u) {
      // The plain date-time of 1.0 carries no zone.
      EXPECT_EQ(entry.m_acquisitionDateTime, CDateTimeTZI(CDateTime(2004, 3, 15, 8, 20, 30, 5)));
    } else {
      EXPECT_EQ(entry.m_acquisitionDateTime, b10 ? source.m_acquisitionDateTime : CDateTimeTZI());
    }
    EXPECT_EQ(entry.m_strText3, b10 ? "text 3" : "");
    // The flag is true in the source, so it reads true from 1.0 on and keeps the fresh value,
    // false, before that.
    EXPECT_EQ(entry.m_bFlag, b10);
    EXPECT_EQ(entry.m_arnValues4, b10 ? source.m_arnValues4 : fresh.m_arnValues4);
    EXPECT_EQ(entry.m_arnValuesV2, b20 ? source.m_arnValuesV2 : fresh.m_arnValuesV2);
    // Reading any version before 2.1, even 0.9, sets ANALYSIS_STATUS_LEGACY, which differs from
    // the fresh value 0 checked below.
    EXPECT_EQ(entry.m_nStatus, v >= 0x20001u ? 3u : ANALYSIS_STATUS_LEGACY);
  }
}

TEST(StructsAnalysisEntry, FreshEntryHoldsNoValues) {
  const CAnalysisDataEntry entry;
  EXPECT_EQ(entry.m_nAnalysisIdLow, RECORD_UNSET);
  EXPECT_EQ(entry.GetOperatorIdHigh(), RECORD_UNSET);
  EXPECT_EQ(entry.m_arnValuesV2[1], RECORD_UNSET);
  EXPECT_FALSE(entry.m_acquisitionDateTime.IsSet());
  EXPECT_EQ(entry.m_nStatus, 0u);
}

TEST(StructsAnalysisEntry, WrongMagicAndShortRecordFail) {
  CBinary wrongMagic;
  // The user record's magic, followed by a plausible version, must be refused by the analysis
  // reader.
  wrongMagic << ZENIT::ZRL::GENERIC::CMagicNumber(NAME_USER_ENTRY) << CVersionNumber(2, 1);
  EXPECT_EQ(LibraryCodeOf([&] { Decode<CAnalysisDataEntry>(wrongMagic); }), ZENIT::ZRL::GENERIC::ZRLERR_WRONG_MAGIC);

  CBinary full;
  FullAnalysis({2, 1}).WriteTo(full);
  // The record is one byte short of a full 2.1 record, so reading its last field runs past the
  // end.
  const CBinary cut(full.GetData(), full.GetSize() - 1);
  EXPECT_EQ(LibraryCodeOf([&] { Decode<CAnalysisDataEntry>(cut); }), ZENIT::ZRL::GENERIC::ZRLERR_READ_OUT_OF_BOUNDS);
}

CMethodDataEntry FullMethod(const CVersionNumber& version) {
  CMethodDataEntry entry;
  entry.m_version = version;
  entry.m_arnValues3 = {1, 2, 3};
  entry.m_strName = "Tryptic digest";
  entry.m_dateTime = CDateTime(2004, 1, 2, 3, 4, 5);
  entry.m_arnValues4 = {4, 5, 6, 7};
  entry.m_nValue = 8;
  entry.m_arbFlags3 = {true, false, true};
  entry.m_bFlagV31 = true;
  entry.m_bFlag = true;
  entry.m_arnValues6 = {9, 10, 11, 12, 13, 14};
  return entry;
}

TEST(StructsMethodEntry, ReadsVersions30And31Only) {
  // The 14 are the characters of "Tryptic digest", and 12, 16 and 24 are the three, four and six
  // value words; the total is 125 bytes for 3.0, and 3.1 adds one byte for m_bFlagV31.
  const size_t nV30 = HEAD + 12 + 2 * EMPTY_STRING + 14 + DATE_TIME + 16 + EMPTY_STRING + 4 + 3 + 1 + 24;
  CBinary v30, v31;
  FullMethod({3, 0}).WriteTo(v30);
  FullMethod({3, 1}).WriteTo(v31);
  EXPECT_EQ(v30.GetSize(), nV30);
  EXPECT_EQ(v31.GetSize(), nV30 + 1);

  const auto entry30 = Decode<CMethodDataEntry>(v30);
  // Version 3.0 has no m_bFlagV31, so it reads false although the source set it, while m_bFlag
  // still reads true.
  EXPECT_FALSE(entry30.m_bFlagV31);
  EXPECT_TRUE(entry30.m_bFlag);
  EXPECT_EQ(entry30.GetName(), "Tryptic digest");
  const auto entry31 = Decode<CMethodDataEntry>(v31);
  EXPECT_TRUE(entry31.m_bFlagV31);
  EXPECT_EQ(entry31.m_arnValues6, FullMethod({3, 1}).m_arnValues6);
  EXPECT_EQ(entry31.m_dateTime, CDateTime(2004, 1, 2, 3, 4, 5));

  // A newer and an older version are both refused with ZRLERR_WRONG_MAGIC rather than a version
  // error, and the exception carries the version text, source unit and line constants.
  for (const CVersionNumber& version : {CVersionNumber(3, 2), CVersionNumber(2, 1)}) {
    CBinary binary;
    FullMethod(version).WriteTo(binary);
    try {
      Decode<CMethodDataEntry>(binary);
      FAIL() << "read version " << version.AsString();
    } catch (const CZrlSuppException& e) {
      EXPECT_EQ(e.GetLibraryErrorCode(), ZENIT::ZRL::GENERIC::ZRLERR_WRONG_MAGIC);
      EXPECT_NE(e.GetMessageText().find(METHOD_VERSION_TEXT), std::string::npos);
      EXPECT_EQ(e.GetSourceFile(), METHOD_SOURCE_UNIT);
      EXPECT_EQ(e.GetLine(), METHOD_VERSION_LINE);
    }
  }
}

CSampleDataEntry FullSample(const CVersionNumber& version) {
  CSampleDataEntry entry;
  entry.m_version = version;
  entry.m_arnValues2a = {1, 2};
  entry.m_strName = "BSA 100 fmol";
  entry.m_dateTime = CDateTime(2003, 12, 31, 23, 59, 59, 999);
  entry.m_strText2 = "note";
  entry.m_arnValues2b = {3, 4};
  entry.m_arnValuesV21 = {5, 6, 7, 8};
  entry.m_arnValues2c = {9, 10};
  return entry;
}

TEST(StructsSampleEntry, ReadsVersions20And21Only) {
  CBinary v20, v21;
  FullSample({2, 0}).WriteTo(v20);
  FullSample({2, 1}).WriteTo(v21);
  // 8 bytes of m_arnValues2a, "BSA 100 fmol" as 9 + 12, then 8 and 8 make 53 bytes. Version 2.1
  // adds the date-time, "note" as 9 + 4 and four words, for 98 in all.
  const size_t nV20 = HEAD + 8 + EMPTY_STRING + 12 + 8 + 8;
  EXPECT_EQ(v20.GetSize(), nV20);
  EXPECT_EQ(v21.GetSize(), nV20 + DATE_TIME + EMPTY_STRING + 4 + 16);

  const auto entry20 = Decode<CSampleDataEntry>(v20);
  EXPECT_EQ(entry20.GetName(), "BSA 100 fmol");
  EXPECT_FALSE(entry20.m_dateTime.IsSet());
  EXPECT_EQ(entry20.m_strText2, "");
  EXPECT_EQ(entry20.m_arnValuesV21, (std::array<uint32_t, 4>{RECORD_UNSET, RECORD_UNSET, RECORD_UNSET, RECORD_UNSET}));
  // m_arnValues2c is stored in 2.0 as well, so it reads back unchanged while the words added in
  // 2.1 stay RECORD_UNSET.
  EXPECT_EQ(entry20.m_arnValues2c, (std::array<uint32_t, 2>{9, 10}));
  const auto entry21 = Decode<CSampleDataEntry>(v21);
  EXPECT_EQ(entry21.m_dateTime, CDateTime(2003, 12, 31, 23, 59, 59, 999));
  EXPECT_EQ(entry21.m_arnValuesV21, (std::array<uint32_t, 4>{5, 6, 7, 8}));

  // Version 1.0 is refused the same way as the method reader's unknown versions.
  CBinary v10;
  FullSample({1, 0}).WriteTo(v10);
  try {
    Decode<CSampleDataEntry>(v10);
    FAIL() << "read version 1.0";
  } catch (const CZrlSuppException& e) {
    EXPECT_EQ(e.GetLibraryErrorCode(), ZENIT::ZRL::GENERIC::ZRLERR_WRONG_MAGIC);
    EXPECT_NE(e.GetMessageText().find(SAMPLE_VERSION_TEXT), std::string::npos);
    EXPECT_EQ(e.GetSourceFile(), SAMPLE_SOURCE_UNIT);
    EXPECT_EQ(e.GetLine(), SAMPLE_VERSION_LINE);
  }
}

TEST(StructsUserEntry, ReadsVersion10Only) {
  CUserEntry source;
  source.m_nUserIdLow = 7;
  source.m_nUserIdHigh = 0;
  source.m_strName = "ab";
  source.m_arnValues2 = {1, 2};
  CBinary binary;
  source.WriteTo(binary);
  // "ab" adds 2 bytes to an empty string, so the total is 8 + 12 + 11 + 18 + 8 = 57.
  EXPECT_EQ(binary.GetSize(), HEAD + 12 + (EMPTY_STRING + 2) + 2 * EMPTY_STRING + 8);
  const auto entry = Decode<CUserEntry>(binary);
  EXPECT_EQ(entry.GetName(), "ab");
  EXPECT_EQ(entry.m_nUserIdLow, 7u);
  // The source never set m_nValue, so its fresh RECORD_UNSET travels through writing and reading.
  EXPECT_EQ(entry.m_nValue, RECORD_UNSET);
  EXPECT_EQ(entry.m_arnValues2, source.m_arnValues2);

  // The version sits right after the magic.
  ZENIT::ZRL::GENERIC::EncodeFixed16(binary.GetData() + 6, 1);
  // Unlike the method and sample records, a wrong user version is reported as
  // ZRLERR_WRONG_VERSION.
  EXPECT_EQ(LibraryCodeOf([&] { Decode<CUserEntry>(binary); }), ZENIT::ZRL::GENERIC::ZRLERR_WRONG_VERSION);
}

}  // namespace
}  // namespace Tamrel
