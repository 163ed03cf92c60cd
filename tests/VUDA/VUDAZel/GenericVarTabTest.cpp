/*
 * Tests reading the generic variable table and its values. A writer-side table is built and
 * encoded, and the reader's CGenericVarTab must consume the record exactly and return every field
 * for each version. Further tests cover Find and GetGroupName. Damaged records must throw
 * CZrlSuppException carrying the foundation library's error code, and CVariableVal must accept
 * only its valid types.
 */
#include "VUDA/VUDAZel/GenericVarTab.h"

#include <gtest/gtest.h>

#include <string>

#include "VUDA/VUDAZel/VariableVal.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"
#include "zelwriter/VariableTable.h"

namespace ZENIT::VUDA::ZEL {
namespace {

using ZRL::GENERIC::CBinary;
using ZRL::GENERIC::CBinaryReader;
using ZRL::GENERIC::CMagicNumber;
using ZRL::GENERIC::CVersionNumber;
using ZRL::GENERIC::CZrlSuppException;

// Expects the whole record to be consumed, so reading too few bytes fails just as wrong values
// would.
CGenericVarTab ReadTable(const CBinary& binTable) {
  CBinaryReader reader(binTable);
  CGenericVarTab table;
  table.Read(reader);
  EXPECT_EQ(reader.GetRemaining(), 0u);
  return table;
}

// Three groups, the first unnamed. An enum-like integer entry has id 7 and a float entry has id
// 30, plus a second entry with id 30 under another display name, for Find.
ZELWRITER::CGenericVarTab WrittenTable(const CVersionNumber& version) {
  ZELWRITER::CGenericVarTab table;
  table.m_version = version;
  table.m_vecGroupNames = {"", "Source", "Trap"};
  ZELWRITER::CGenericVarTabEntry polarity;
  polarity.m_nVariableId = 7;
  polarity.m_nValueType = 2;
  polarity.m_strInternalName = "iIonNeg";
  polarity.m_strDisplayName = "Ion Polarity";
  polarity.m_nGroupIndex = 1;
  polarity.m_strDescription = "polarity";
  polarity.m_vecEnumKeys = {"0", "1"};
  polarity.m_vecEnumTexts = {"Positive", "Negative"};
  // Four values per entry. The reading test expects Integer(1, 3) back as type 3 with integer 1,
  // and None as type 5.
  polarity.m_arValues = {ZELWRITER::CVariableVal::Integer(0), ZELWRITER::CVariableVal::Integer(1),
                         ZELWRITER::CVariableVal::Integer(1, 3), ZELWRITER::CVariableVal::None()};
  ZELWRITER::CGenericVarTabEntry capExit;
  capExit.m_nVariableId = 30;
  capExit.m_nValueType = 1;
  capExit.m_strInternalName = "CapExit";
  capExit.m_strDisplayName = "Cap Exit";
  capExit.m_nGroupIndex = 2;
  capExit.m_strUnit = "V";
  capExit.m_strFormat = "%.1f";
  capExit.m_arValues = {ZELWRITER::CVariableVal::Float(0.0f), ZELWRITER::CVariableVal::Float(300.0f),
                        ZELWRITER::CVariableVal::Float(0.5f), ZELWRITER::CVariableVal::None()};
  ZELWRITER::CGenericVarTabEntry duplicate = capExit;
  duplicate.m_strDisplayName = "second description of 30";
  table.m_vecEntries = {polarity, capExit, duplicate};
  return table;
}

TEST(GenericVarTab, ReadsEveryFieldOfBothVersions) {
  // Version 2.5 is read as well, and is expected to keep the internal name like 1.1.
  for (const CVersionNumber& version : {CVersionNumber(1, 0), CVersionNumber(1, 1), CVersionNumber(2, 5)}) {
    SCOPED_TRACE(version.AsString());
    const CGenericVarTab table = ReadTable(WrittenTable(version).Encode());
    EXPECT_EQ(table.GetVersion(), version);
    EXPECT_EQ(table.GetGroupNames(), (std::vector<std::string>{"", "Source", "Trap"}));
    ASSERT_EQ(table.GetEntries().size(), 3u);
    const CGenericVarTabEntry& polarity = table.GetEntries()[0];
    EXPECT_EQ(polarity.m_nVariableId, 7u);
    EXPECT_EQ(polarity.m_nValueType, 2u);
    // Only from 1.1 on is the internal name stored.
    EXPECT_EQ(polarity.m_strInternalName, version >= CVersionNumber(1, 1) ? "iIonNeg" : "");
    EXPECT_EQ(polarity.m_strDisplayName, "Ion Polarity");
    EXPECT_EQ(polarity.m_nGroupIndex, 1);
    EXPECT_EQ(polarity.m_strDescription, "polarity");
    EXPECT_EQ(polarity.m_vecEnumKeys, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(polarity.m_vecEnumTexts, (std::vector<std::string>{"Positive", "Negative"}));
    // CVariableVal is compared as type, float value, integer value.
    EXPECT_EQ(polarity.m_arValues[2], (CVariableVal{3, 0.0f, 1}));
    EXPECT_EQ(polarity.m_arValues[3], (CVariableVal{5, 0.0f, 0}));
    const CGenericVarTabEntry& capExit = table.GetEntries()[1];
    EXPECT_EQ(capExit.m_strUnit, "V");
    EXPECT_EQ(capExit.m_strFormat, "%.1f");
    EXPECT_EQ(capExit.m_arValues[1], (CVariableVal{1, 300.0f, 0}));
  }
}

// Find must return the first entry of id 30, not the duplicate. Group indices 3 (past the three
// names) and -1 must give an empty name rather than throw.
TEST(GenericVarTab, FindsTheFirstEntryOfAnIdAndNamesGroupsSafely) {
  const CGenericVarTab table = ReadTable(WrittenTable(CVersionNumber(1, 1)).Encode());
  ASSERT_NE(table.Find(30), nullptr);
  EXPECT_EQ(table.Find(30)->m_strDisplayName, "Cap Exit");
  EXPECT_EQ(table.Find(7)->m_strDisplayName, "Ion Polarity");
  EXPECT_EQ(table.Find(8), nullptr);
  EXPECT_EQ(table.GetGroupName(2), "Trap");
  EXPECT_EQ(table.GetGroupName(3), "");
  EXPECT_EQ(table.GetGroupName(-1), "");
}

// Returns the library error code of a CZrlSuppException, or 0 if reading succeeds. bTable chooses
// a whole table or a single value, and other exception types propagate.
uint32_t LibraryCode(const CBinary& binRecord, bool bTable) {
  try {
    CBinaryReader reader(binRecord);
    if (bTable) {
      CGenericVarTab table;
      table.Read(reader);
    } else {
      CVariableVal value;
      reader >> value;
    }
  } catch (const CZrlSuppException& e) {
    return e.GetLibraryErrorCode();
  }
  return 0;
}

TEST(GenericVarTab, DamagedRecordsFailWithTheFoundationCodes) {
  CBinary binWrongMagic;
  // The magic differs from the expected one only by the trailing X.
  binWrongMagic << CMagicNumber("CGenericVarTabX") << CVersionNumber(1, 1);
  EXPECT_EQ(LibraryCode(binWrongMagic, true), ZRL::GENERIC::ZRLERR_WRONG_MAGIC);

  // A count larger than the entries stored: the record runs out, nothing is reserved by it.
  CBinary binLyingCount;
  // Group names, then a count of 0xFFFFFFFF with no entries after it. The reader must hit the end
  // of the record and fail as out of bounds.
  binLyingCount << CMagicNumber("CGenericVarTab") << CVersionNumber(1, 1) << std::vector<std::string>{"a"}
                << uint32_t{0xFFFFFFFF};
  EXPECT_EQ(LibraryCode(binLyingCount, true), ZRL::GENERIC::ZRLERR_READ_OUT_OF_BOUNDS);

  // A value inside an entry with a wrong version.
  CBinary binValue;
  // A value record is magic, version, type and payload. The table accepts 1.0 above, but the value
  // must refuse 1.0 as a wrong version.
  binValue << CMagicNumber("CVariableVal") << CVersionNumber(1, 0) << uint32_t{1} << 1.0f;
  EXPECT_EQ(LibraryCode(binValue, false), ZRL::GENERIC::ZRLERR_WRONG_VERSION);
}

TEST(VariableVal, ReadsEachValidTypeAndRefusesTheOthers) {
  struct Case {
    uint32_t nType;
    CVariableVal expected;
    size_t nValueBytes;
  };
  // Type 1 carries a float, types 2 and 3 an int32, and type 5 has no payload.
  const Case valid[] = {
      {1, {1, 2.5f, 0}, 4}, {2, {2, 0.0f, -7}, 4}, {3, {3, 0.0f, -7}, 4}, {5, {5, 0.0f, 0}, 0}};
  for (const Case& c : valid) {
    SCOPED_TRACE(c.nType);
    CBinary binValue;
    binValue << CMagicNumber("CVariableVal") << CVersionNumber(1, 1) << c.nType;
    if (c.nValueBytes != 0) {
      // Type 1 gets a float payload, every other payload is an int32 of -7.
      if (c.nType == 1) binValue << 2.5f;
      else binValue << int32_t{-7};
    }
    binValue << uint32_t{0xAAAAAAAA};  // what follows stays unread
    CBinaryReader reader(binValue);
    CVariableVal value;
    reader >> value;
    EXPECT_EQ(value, c.expected);
    // Exactly the 4 trailing bytes remain, so the reader took each payload and no more, and took
    // none for type 5.
    EXPECT_EQ(reader.GetRemaining(), 4u);
  }
  // The types 0, 4, 6 and 0xFFFFFFFF are refused. The trailing uint32 rules out running out of
  // data as the cause, so the error must be ZRLERR_TEXT with the invalid-type text.
  for (uint32_t nType : {0u, 4u, 6u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(nType);
    CBinary binValue;
    binValue << CMagicNumber("CVariableVal") << CVersionNumber(1, 1) << nType << uint32_t{0};
    CBinaryReader reader(binValue);
    CVariableVal value;
    try {
      reader >> value;
      ADD_FAILURE() << "accepted";
    } catch (const CZrlSuppException& e) {
      EXPECT_EQ(e.GetLibraryErrorCode(), ZRL::GENERIC::ZRLERR_TEXT);
      EXPECT_NE(std::string(e.what()).find("Trying to read a CVariableVal of type INVALID"), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace ZENIT::VUDA::ZEL
