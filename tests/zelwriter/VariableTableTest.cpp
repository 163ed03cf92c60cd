/*
 * Checks the byte encoding of variable values and of a variable table. It covers each value type,
 * internal names being written only from table version 1.1 on, and the refusal of entries whose
 * enumeration or group references do not match.
 */
#include "zelwriter/VariableTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/zelwriter/HexBytes.h"

namespace ZENIT::ZELWRITER {
namespace {

using TEST::Bytes;
using TEST::Hex;
using ZRL::GENERIC::CBinary;
using ZRL::GENERIC::CVersionNumber;

// Magics: name hash of "CGenericVarTab" = 0xBFA35FCE, "CVariableVal" = 0xBFAA93BC,
// "CString-ASCII" = 0xBFAB271D; "CStringArray" is the fixed 0xBFA00003.
TEST(VariableTable, VariableValuesOfEachType) {
  struct Case {
    CVariableVal value;
    const char* szExpected;
  };
  // Each value is written as the magic, two 16-bit words 1 and 1, the type, then its payload.
  // Integer(2, 3) writes 3 as the type and 2 as the value, and None has no payload.
  const Case cases[] = {
      {CVariableVal::Float(1.5f), "bc93aabf 0100 0100 01000000 0000c03f"},
      {CVariableVal::Integer(-1), "bc93aabf 0100 0100 02000000 ffffffff"},
      {CVariableVal::Integer(2, 3), "bc93aabf 0100 0100 03000000 02000000"},
      {CVariableVal::None(), "bc93aabf 0100 0100 05000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szExpected);
    CBinary binary;
    c.value.EncodeTo(binary);
    EXPECT_EQ(Bytes(binary), Hex(c.szExpected));
  }
  // Types 0, 4 and 6 lie around the accepted 1, 2, 3 and 5 and must be refused.
  for (uint32_t nType : {0u, 4u, 6u}) {
    CBinary binary;
    EXPECT_THROW((CVariableVal{nType, 0.0f, 0}.EncodeTo(binary)), std::invalid_argument);
  }
}

CGenericVarTab TinyTable(const CVersionNumber& version) {
  CGenericVarTab table;
  table.m_version = version;
  table.m_vecGroupNames = {"G"};
  CGenericVarTabEntry entry;
  entry.m_nVariableId = 3;
  entry.m_nValueType = 2;
  entry.m_strInternalName = "i";
  entry.m_strDisplayName = "D";
  entry.m_vecEnumKeys = {"0"};
  entry.m_vecEnumTexts = {"x"};
  entry.m_arValues = {CVariableVal::Float(1.5f), CVariableVal::Integer(-1),
                      CVariableVal::Integer(2, 3), CVariableVal::None()};
  table.m_vecEntries.push_back(entry);
  return table;
}

TEST(VariableTable, TableWritesInternalNamesFromVersion1_1On) {
  // A string array is written as its magic and count, then each string as magic, a length that
  // counts the trailing zero, and the bytes, so "G" becomes 4700.
  const std::string strGroups = "0300a0bf 01000000 1d27abbf 02000000 4700";
  const std::string strEntryStart = "03000000 02000000";
  const std::string strInternal = "1d27abbf 02000000 6900";
  const std::string strEntryRest =
      "1d27abbf 02000000 4400"  // display name
      "0000"                    // group index
      "1d27abbf 01000000 00 1d27abbf 01000000 00 1d27abbf 01000000 00"  // unit, format, text
      "0300a0bf 01000000 1d27abbf 02000000 3000"  // enumerated keys
      "0300a0bf 01000000 1d27abbf 02000000 7800"  // enumerated texts
      "bc93aabf 0100 0100 01000000 0000c03f"
      "bc93aabf 0100 0100 02000000 ffffffff"
      "bc93aabf 0100 0100 03000000 02000000"
      "bc93aabf 0100 0100 05000000";
  EXPECT_EQ(Bytes(TinyTable({1, 1}).Encode()),
            Hex("ce5fa3bf 0100 0100" + strGroups + "01000000" + strEntryStart + strInternal +
                strEntryRest));
  // Version 1.0 writes minor word 0 in the header and leaves out the internal name. Everything
  // else is identical.
  EXPECT_EQ(Bytes(TinyTable({1, 0}).Encode()),
            Hex("ce5fa3bf 0100 0000" + strGroups + "01000000" + strEntryStart + strEntryRest));
}

TEST(VariableTable, RefusesEntriesReadersCannotResolve) {
  CGenericVarTab table = TinyTable({1, 1});
  // Two enumeration texts for one key, and a group index of 1 when only group 0 exists, must each
  // make Encode throw.
  table.m_vecEntries[0].m_vecEnumTexts.push_back("y");
  EXPECT_THROW(table.Encode(), std::invalid_argument);
  table = TinyTable({1, 1});
  table.m_vecEntries[0].m_nGroupIndex = 1;
  EXPECT_THROW(table.Encode(), std::invalid_argument);
}

}  // namespace
}  // namespace ZENIT::ZELWRITER
