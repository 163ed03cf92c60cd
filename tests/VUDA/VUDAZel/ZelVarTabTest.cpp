/*
 * Tests CZelVarTab, which joins the variable values in a spectrum's line payload with the
 * descriptions in the container's variable table item. Write builds a per-test container: the
 * descriptions from Descriptions and four spectra from Values and hand-built payloads. The tests
 * cover ID ordering, attributes, typed values, positions out of range, by-name lookups that are
 * not provided, and spectra or containers that lack values or descriptions. They also check that
 * read failures reach clients through the return code of the spectrum proxy's GetVarTab.
 */
#include "VUDA/VUDAZel/ZelVarTab.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "SpecDataTestSupport.h"
#include "VUDA/VUDAZel/ZelSpecProxies.h"
#include "VUDA/VUDAZel/ZelSpectrumData.h"
#include "ZelTestSupport.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"
#include "zelwriter/LinePayload.h"
#include "zelwriter/VariableTable.h"

namespace ZENIT::VUDA::READ {
namespace {

using TEST::CItemFile;
using TEST::HoldsError;
using ZELWRITER::SVariableValue;
using ZRL::GENERIC::CBinary;

// Builds one description whose strings the tests check by pattern: the internal name is the
// display name with "i" in front, the description is the name plus " description", and the unit is
// "V" only for value type 1. The four value slots hold CVariableVal::None().
ZELWRITER::CGenericVarTabEntry Variable(uint32_t nId, uint32_t nType, const std::string& strName, int16_t nGroup,
                                        const std::string& strFormat = {}) {
  ZELWRITER::CGenericVarTabEntry entry;
  entry.m_nVariableId = nId;
  entry.m_nValueType = nType;
  entry.m_strInternalName = "i" + strName;
  entry.m_strDisplayName = strName;
  entry.m_nGroupIndex = nGroup;
  entry.m_strFormat = strFormat;
  entry.m_strUnit = nType == 1 ? "V" : "";
  entry.m_strDescription = strName + " description";
  entry.m_arValues = {ZELWRITER::CVariableVal::None(), ZELWRITER::CVariableVal::None(),
                      ZELWRITER::CVariableVal::None(), ZELWRITER::CVariableVal::None()};
  return entry;
}

CBinary Descriptions() {
  ZELWRITER::CGenericVarTab table;
  table.m_vecGroupNames = {"", "Source", "Trap"};
  // The enum keys pair with the texts by position, so a stored integer 1 appears as "Negative".
  ZELWRITER::CGenericVarTabEntry polarity = Variable(7, 2, "Polarity", 1);
  polarity.m_vecEnumKeys = {"0", "1"};
  polarity.m_vecEnumTexts = {"Positive", "Negative"};
  table.m_vecEntries = {polarity,
                        Variable(30, 1, "CapExit", 2, "%.1f"),
                        Variable(31, 2, "AcqDate", 0, "D"),
                        Variable(41, 3, "OddType", 2),
                        Variable(12, 1, "Range", 1)};
  return table.Encode();
}

// Line payload with a scan-info sub-record followed by a variable-values sub-record holding the
// given values in the given order.
CBinary Values(const std::vector<SVariableValue>& vecValues) {
  ZELWRITER::CLinePayload payload;
  payload.m_vecSubRecords = {ZELWRITER::MakeScanInfoSubRecord(1, 0), ZELWRITER::MakeVariableValuesSubRecord(vecValues)};
  return payload.Encode();
}

class ZelVarTabTest : public ::testing::Test {
protected:
  // Spectrum 1 has values, 2 a line payload without values, 3 none; 4 has a values count that
  // runs past its sub-record.
  READ::CSharedTamrel Write(bool bWithDescriptions = true, const CBinary& binDescriptions = Descriptions()) {
    // The "_bare" suffix keeps the described and bare containers of one test apart, since both are
    // made from the same test name.
    CItemFile file(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   (bWithDescriptions ? "" : "_bare"));
    // The descriptions are stored under spectrum number 0, apart from any spectrum's values.
    if (bWithDescriptions) file.Add(0, Tamrel::ITEM_VARIABLE_TABLE, binDescriptions);
    // Unordered, with an undescribed ID and one of a type that is skipped.
    file.Add(1, Tamrel::ITEM_LINE_SPECTRUM,
             Values({SVariableValue::FromFloat(30, 123.4f), SVariableValue::FromInteger(99, 1),
                     SVariableValue::FromInteger(7, 1), SVariableValue::FromInteger(41, 5),
                     SVariableValue::FromInteger(31, 9870305), SVariableValue::FromFloat(12, 1.5f)}));
    ZELWRITER::CLinePayload bare;
    bare.m_vecSubRecords = {ZELWRITER::MakeScanInfoSubRecord(1, 0)};
    file.Add(2, Tamrel::ITEM_LINE_SPECTRUM, bare.Encode());
    CBinary binLying = Values({SVariableValue::FromInteger(7, 1)});
    // Writes 2 into the one-value payload after encoding; reading it must fail with
    // VUDAERR_ZRL_READ, as SpectrumReportsTablesThatCannotBeRead expects.
    TEST::PatchU32(binLying, 96 + 12 + 8, 2);
    file.Add(4, Tamrel::ITEM_LINE_SPECTRUM, binLying);
    return file.Open();
  }

  static int32_t Count(IVarTab& table) {
    // Starting at -1 shows a call that fails to write the count.
    int32_t nCount = -1;
    EXPECT_TRUE(table.GetParameterCount(nCount).IsSuccess());
    return nCount;
  }
};

TEST_F(ZelVarTabTest, JoinsValuesWithTheirDescriptionsInIdOrder) {
  CZelVarTab table(Write(), CItemFile::Entry(1));
  // Of the six values written, ID 99 has no description and ID 41 has a skipped type, which leaves
  // 4.
  ASSERT_EQ(Count(table), 4);
  struct SExpected {
    const char* szId;
    const char* szGroup;
    const char* szName;
    const char* szUnit;
    const char* szText;
  };
  // In ID order 7, 12, 30, 31, although the payload lists them as 30, 7, 31, 12.
  const SExpected expected[] = {
      {"7", "Source", "Polarity", "", "Negative"},
      {"12", "Source", "Range", "V", "1.500000"},
      {"30", "Trap", "CapExit", "V", "123.4"},
      {"31", "Other", "AcqDate", "", " 5.03. 987"},
  };
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CParameter parameter;
    ASSERT_TRUE(table.GetParameterAt(parameter, i).IsSuccess());
    EXPECT_EQ(parameter.GetAttribute("simplindex"), expected[i].szId);
    EXPECT_EQ(parameter.GetAttribute("group"), expected[i].szGroup);
    EXPECT_EQ(parameter.GetAttribute("displayname"), expected[i].szName);
    EXPECT_EQ(parameter.GetAttribute("internalname"), std::string("i") + expected[i].szName);
    EXPECT_EQ(parameter.GetAttribute("description"), std::string(expected[i].szName) + " description");
    EXPECT_EQ(parameter.GetAttribute("unit"), expected[i].szUnit);
    EXPECT_EQ(parameter.GetAttribute("value"), expected[i].szText);
    // Exactly seven attributes: simplindex, group, displayname, internalname, description, unit
    // and value.
    EXPECT_EQ(parameter.Attributes().GetAttributeCount(), 7u);
    EXPECT_TRUE(parameter.IsSet());
    // The names a client filters by, told without the parameter being made.
    std::string_view svInternalName, svDisplayName;
    // The peeked views must equal the attributes of the parameter built at the same position.
    ASSERT_TRUE(table.PeekParameterNamesAt(i, svInternalName, svDisplayName));
    EXPECT_EQ(svInternalName, parameter.GetAttribute("internalname"));
    EXPECT_EQ(svDisplayName, parameter.GetAttribute("displayname"));
  }
  // Values keep their type; an enumerated variable shows its text instead of its number.
  CParameter parameter;
  ASSERT_TRUE(table.GetParameterAt(parameter, 0).IsSuccess());
  ASSERT_TRUE(parameter.Holds<std::string>());
  EXPECT_EQ(*parameter.Get<std::string>(), "Negative");
  ASSERT_TRUE(table.GetParameterAt(parameter, 2).IsSuccess());
  ASSERT_TRUE(parameter.Holds<float>());
  EXPECT_EQ(*parameter.Get<float>(), 123.4f);
  ASSERT_TRUE(table.GetParameterAt(parameter, 3).IsSuccess());
  // AcqDate, an integer value, is held as long, and its raw number survives beside the formatted
  // text.
  ASSERT_TRUE(parameter.Holds<long>());
  EXPECT_EQ(*parameter.Get<long>(), 9870305);
}

// The descriptions are decoded once for many spectra: each container still gives its own.
TEST_F(ZelVarTabTest, EachContainerGivesItsOwnDescriptions) {
  const READ::CSharedTamrel spDescribed = Write();
  const READ::CSharedTamrel spBare = Write(false);
  // A second round builds both tables again after both containers have been read once, and must
  // still give 4 and 0.
  for (int nRound = 0; nRound < 2; ++nRound) {
    SCOPED_TRACE(nRound);
    CZelVarTab described(spDescribed, CItemFile::Entry(1));
    EXPECT_EQ(Count(described), 4);
    CZelVarTab bare(spBare, CItemFile::Entry(1));
    EXPECT_EQ(Count(bare), 0);
  }
}

TEST_F(ZelVarTabTest, PositionAtTheCountIsAWarningThatLeavesTheParameter) {
  CZelVarTab table(Write(), CItemFile::Entry(1));
  CParameter parameter(CAny(std::string("before")));
  const CParameter before = parameter;
  // 4 equals the count, and 5 and -1 lie beyond either end; each gets the same code and text, as a
  // CVUDAInvalidIndex.
  for (int32_t nPosition : {4, 5, -1}) {
    SCOPED_TRACE(nPosition);
    const CRetCode result = table.GetParameterAt(parameter, nPosition);
    EXPECT_TRUE(HoldsError(result, VUDAERR_PARAMETER_INDEX, "index is invalid"));
    EXPECT_NE(dynamic_cast<const CVUDAInvalidIndex*>(result.GetException().get()), nullptr);
    EXPECT_EQ(parameter, before);
    std::string_view svInternalName = "before", svDisplayName = "before";
    // A failed peek returns false and leaves both views as they were.
    EXPECT_FALSE(table.PeekParameterNamesAt(nPosition, svInternalName, svDisplayName));
    EXPECT_EQ(svInternalName, "before");
  }
  // The failures leave the table usable: its last valid position still succeeds.
  EXPECT_TRUE(table.GetParameterAt(parameter, 3).IsSuccess());
}

TEST_F(ZelVarTabTest, LookupsByNameAreNotProvided) {
  CZelVarTab table(Write(), CItemFile::Entry(1));
  CParameter parameter;
  std::vector<std::string> vecTexts;
  // The exception text is the method's name alone.
  EXPECT_TRUE(HoldsError(table.GetParameter(parameter, "iPolarity"), VUDAERR_NOT_IMPLEMENTED, "CZelVarTab::GetParameter"));
  EXPECT_TRUE(HoldsError(table.GetEnum(vecTexts, "iPolarity"), VUDAERR_NOT_IMPLEMENTED, "CZelVarTab::GetEnum"));
}

TEST_F(ZelVarTabTest, SpectraWithoutValuesOrDescriptionsHaveNoParameters) {
  const READ::CSharedTamrel spTamrel = Write();
  // Spectrum 2's payload has no values sub-record, and spectrum 3 has no line payload at all;
  // neither is an error, both give 0.
  CZelVarTab noValues(spTamrel, CItemFile::Entry(2));
  EXPECT_EQ(Count(noValues), 0);
  CZelVarTab noLine(spTamrel, CItemFile::Entry(3));
  EXPECT_EQ(Count(noLine), 0);
  CZelVarTab noDescriptions(Write(false), CItemFile::Entry(1));
  EXPECT_EQ(Count(noDescriptions), 0);
  CParameter parameter;
  // On an empty table position 0 is already out of range.
  EXPECT_TRUE(HoldsError(noValues.GetParameterAt(parameter, 0), VUDAERR_PARAMETER_INDEX, "index is invalid"));
}

// Failures of construction arrive in the return code of the spectrum's GetVarTab.
TEST_F(ZelVarTabTest, SpectrumReportsTablesThatCannotBeRead) {
  TEST::CSpectrumCreates creates;
  // Each call builds a separate CZelSpectrumData and proxy over the given container and returns
  // GetVarTab's code unchanged.
  auto VarTabOf = [&](const READ::CSharedTamrel& spTamrel, uint32_t nSpectrum, std::shared_ptr<IVarTab>& spTable) {
    ZEL::CReadSpectrumProxy spectrum(
        std::make_shared<ZEL::CZelSpectrumData>(spTamrel, CItemFile::Entry(nSpectrum), &creates, &creates));
    return spectrum.GetVarTab(spTable);
  };
  std::shared_ptr<IVarTab> spTable;
  ASSERT_TRUE(VarTabOf(Write(), 1, spTable).IsSuccess());
  ASSERT_NE(spTable, nullptr);
  EXPECT_EQ(Count(*spTable), 4);

  // Reset first, so that a non-null pointer afterwards would show a table handed out despite the
  // failure.
  spTable.reset();
  EXPECT_TRUE(HoldsError<CVUDAZrlException>(VarTabOf(Write(), 4, spTable), VUDAERR_ZRL_READ));
  EXPECT_EQ(spTable, nullptr);

  CBinary binDamaged;
  // A magic number and version with no table body after them.
  binDamaged << ZRL::GENERIC::CMagicNumber("CGenericVarTabs") << ZRL::GENERIC::CVersionNumber(1, 1);
  const CRetCode result = VarTabOf(Write(true, binDamaged), 1, spTable);
  ASSERT_TRUE(result.HasError());
  // Only part of the text is checked, so the message can name the table type in either form.
  EXPECT_NE(result.GetErrorText().find("CGenericVarTab"), std::string::npos) << result.GetErrorText();
  EXPECT_EQ(spTable, nullptr);
}

}  // namespace
}  // namespace ZENIT::VUDA::READ
