// Data items are found under their current block type first and under the older block types of
// earlier files after that; the golden analyses' records decode to the values their expected
// dumps show.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/DataItemReader.h"
#include "ZODS-Core/DataStorageService/Structs/MethodDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/SampleDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Structs/UserEntry.h"
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"
#include "tests/platform/TempDir.h"

namespace Tamrel {
namespace {

using ZENIT::ZRL::GENERIC::CBinary;
using Key = CTamrel::CSearchOptions;

// Wraps the string's characters without a terminating zero, so Text gives back the same string.
CBinary Bytes(const std::string& str) { return CBinary(str.data(), str.size()); }
// OptionalLong holds a signed 32-bit value, so the unsigned ID is cast; values above 2147483647
// come out negative.
OptionalLong Opt(uint32_t n) { return OptionalLong(static_cast<int32_t>(n)); }
// An empty binary yields an empty string without its data pointer being read.
std::string Text(const CBinary& bin) {
  return bin.IsEmpty() ? std::string() : std::string(reinterpret_cast<const char*>(bin.GetData()), bin.GetSize());
}

// Lookups pass the key as owner low, owner high, spectrum, item and module, the same order the new
// data blocks store their options in.
constexpr uint32_t OWNER_LOW = 70, OWNER_HIGH = 1, MODULE = 81;

// Each case writes one block under an older type, using the options that type is keyed by, plus a
// neighbour that differs in the first option. It then asks for the item under the new five-part
// key.
TEST(StructsDataItems, OlderBlockTypesStandInForMissingDataBlocks) {
  const OptionalLong none;
  struct SCase {
    uint32_t nItem;
    int32_t nOldType;
    std::array<OptionalLong, OPTION_COUNT> arrOldOptions;
  };
  // The older types key by module alone, by module and spectrum, or, for results, by the two owner
  // halves and the spectrum; the unused option slots stay empty.
  const std::vector<SCase> vecCases = {
      {ITEM_SUMMARY_FORMAT, DATABLOCK_OLD_GLOBALDATA, {Opt(MODULE), none, none, none, none}},
      {ITEM_VARIABLE_TABLE, DATABLOCK_OLD_VARTABLE, {Opt(MODULE), none, none, none, none}},
      {ITEM_LINE_SPECTRUM, DATABLOCK_OLD_LINESPEC, {Opt(MODULE), 3, none, none, none}},
      {ITEM_PROFILE_SPECTRUM, DATABLOCK_OLD_SCANSPEC, {Opt(MODULE), 3, none, none, none}},
      {ITEM_RESULT, DATABLOCK_DS_RESULT, {Opt(OWNER_LOW), Opt(OWNER_HIGH), 3, none, none}},
  };
  ZENIT::TEST::CTempDir dir;
  for (const SCase& c : vecCases) {
    SCOPED_TRACE(c.nItem);
    // One file per item keeps the cases from seeing each other's blocks.
    const std::string strPath = dir / ("item" + std::to_string(c.nItem) + ".zel");
    {
      // The inner scope ends pTamrel before the file is opened for reading below.
      auto pTamrel = CTamrel::CreateNew(strPath);
      pTamrel->AppendDataBlock(c.nOldType, 0, c.arrOldOptions, Bytes("old"));
      // Same type, another spectrum or module: must not be taken.
      auto arrOther = c.arrOldOptions;
      // For the older types the first option is the module, and for results it is the owner low
      // half, so adding 1 gives a block that matches in everything but that slot.
      arrOther[0] = OptionalLong(arrOther[0].m_nValue + 1);
      pTamrel->AppendDataBlock(c.nOldType, 0, arrOther, Bytes("other"));
    }
    const CTamrel tamrel(strPath, true);
    EXPECT_EQ(Text(ReadDataItem(tamrel, {OWNER_LOW, OWNER_HIGH, 3, c.nItem, MODULE})), "old");
    // Spectrum 4 and module MODULE + 2 match neither written block; MODULE + 2 also differs from
    // the neighbour's MODULE + 1.
    EXPECT_TRUE(ReadDataItem(tamrel, {OWNER_LOW, OWNER_HIGH, 4, c.nItem, MODULE + 2}).IsEmpty());
  }
}

// The file holds an old line spectrum and a new data block for the same item, spectrum and module.
// It also holds a data block for item 4711, which has no older type.
TEST(StructsDataItems, DataBlockWinsOverTheOlderTypeAndUnknownItemsAreEmpty) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "analysis.zel";
  {
    auto pTamrel = CTamrel::CreateNew(strPath);
    pTamrel->AppendDataBlock(DATABLOCK_OLD_LINESPEC, 0, {Opt(MODULE), 3, {}, {}, {}}, Bytes("old"));
    pTamrel->AppendDataBlock(DATABLOCK_ANALYSIS_DATA_DATA, 0,
                             {Opt(OWNER_LOW), Opt(OWNER_HIGH), 3, Opt(ITEM_LINE_SPECTRUM), Opt(MODULE)}, Bytes("new"));
    pTamrel->AppendDataBlock(DATABLOCK_ANALYSIS_DATA_DATA, 0,
                             {Opt(OWNER_LOW), Opt(OWNER_HIGH), 3, 4711, Opt(MODULE)}, Bytes("odd item"));
  }
  const CTamrel tamrel(strPath, true);
  // The data block is found first, so the older block is never reached.
  EXPECT_EQ(Text(ReadDataItem(tamrel, {OWNER_LOW, OWNER_HIGH, 3, ITEM_LINE_SPECTRUM, MODULE})), "new");
  EXPECT_EQ(Text(ReadDataItem(tamrel, {OWNER_LOW, OWNER_HIGH, 3, 4711, MODULE})), "odd item");
  // Spectrum 4 was never written for item 4711.
  EXPECT_TRUE(ReadDataItem(tamrel, {OWNER_LOW, OWNER_HIGH, 4, 4711, MODULE}).IsEmpty());
  // Nothing was written for the profile spectrum in either form, and the old line spectrum does
  // not stand in for it.
  EXPECT_TRUE(ReadDataItem(tamrel, {OWNER_LOW, OWNER_HIGH, 3, ITEM_PROFILE_SPECTRUM, MODULE}).IsEmpty());
}

// The value of a text or number field of the "analysis" object of an expected dump.
std::string ExpectedField(const std::string& strFixture, const std::string& strField) {
  // Each dump sits beside the fixture directories as <fixture>.expected.json.
  std::ifstream in(std::string(PELIDOR_FIXTURES_DIR) + "/" + strFixture + ".expected.json");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string strJson = ss.str();
  // The first occurrence in the whole file of the quoted name followed by ": " is taken; a missing
  // name gives an empty string.
  const size_t nAt = strJson.find("\"" + strField + "\": ");
  if (nAt == std::string::npos) return {};
  // The 4 skips the two quotes, the colon and the space: for "sample" found at nAt, the value
  // starts at nAt + 6 + 4.
  size_t nFrom = nAt + strField.size() + 4;
  if (strJson[nFrom] == '"') return strJson.substr(nFrom + 1, strJson.find('"', nFrom + 1) - nFrom - 1);
  // An unquoted value, a number or null, runs to the next comma or newline, so null comes back as
  // the text "null".
  return strJson.substr(nFrom, strJson.find_first_of(",\n", nFrom) - nFrom);
}

// A bad block checksum is reported as a non-fatal failure, and the record is still decoded from
// the stored bytes.
template <typename TRecord>
TRecord ReadRecord(const CTamrel& tamrel, uint32_t nUniqueID) {
  const auto block = tamrel.ReadDataBlock(nUniqueID);
  EXPECT_TRUE(block.bChecksumOK);
  ZENIT::ZRL::GENERIC::CBinaryReader reader(block.binData);
  TRecord record;
  record.ReadFrom(reader);
  return record;
}

TEST(StructsFixtures, GoldenRecordsDecodeToTheirExpectedFields) {
  for (const std::string strFixture : {"legacy", "modern.d", "nomethod.d", "zerorun.d"}) {
    SCOPED_TRACE(strFixture);
    const CTamrel tamrel(std::string(PELIDOR_FIXTURES_DIR) + "/" + strFixture + "/analysis.zel", true);
    const auto analysis = ReadRecord<CAnalysisDataEntry>(
        tamrel, tamrel.FindUniqueID(Key::ForType(DATABLOCK_DS_ANALYSIS), true));
    const auto& when = analysis.m_acquisitionDateTime;
    // The zone is multiplied by 60 before it is added, so a zone of 60 adds 3600 seconds to the
    // count since 1970.
    EXPECT_EQ(std::to_string(when.GetSecondsSince1970() + 60 * when.GetZone()),
              ExpectedField(strFixture, "acquisition_time"));

    std::string strOperator;
    // The user records are scanned for the one whose two ID halves both equal the operator ID of
    // the analysis; with no match the name stays empty.
    for (uint32_t nID : tamrel.FindUniqueIDs(Key(DATABLOCK_DS_LS_USER, {}))) {
      const auto user = ReadRecord<CUserEntry>(tamrel, nID);
      if (user.m_nUserIdLow == analysis.GetOperatorIdLow() && user.m_nUserIdHigh == analysis.GetOperatorIdHigh()) {
        strOperator = user.GetName();
        break;
      }
    }
    EXPECT_EQ(strOperator, ExpectedField(strFixture, "operator"));

    // The wildcard matches any value in its slot, so only the sample's two ID halves narrow the
    // search.
    const OptionalLong any = OptionalLong::Wildcard();
    const auto sample = ReadRecord<CSampleDataEntry>(
        tamrel, tamrel.FindUniqueID(Key(DATABLOCK_DS_SAMPLE,
                                        {Opt(analysis.GetSampleIdLow()), Opt(analysis.GetSampleIdHigh()), any, any, any}),
                                    true));
    EXPECT_EQ(sample.GetName(), ExpectedField(strFixture, "sample"));

    const std::string strMethod = ExpectedField(strFixture, "method");
    const Key methodKey(DATABLOCK_DS_METHOD,
                        {Opt(analysis.GetMethodIdLow()), Opt(analysis.GetMethodIdHigh()), any, any, OptionalLong()});
    // The dump writes a method that cannot be read as null, which ExpectedField returns as the
    // text "null".
    if (strMethod == "null") {
      // The analysis names a method whose record cannot be had.
      EXPECT_ANY_THROW(ReadRecord<CMethodDataEntry>(tamrel, tamrel.FindUniqueID(methodKey, true)));
    } else {
      EXPECT_EQ(ReadRecord<CMethodDataEntry>(tamrel, tamrel.FindUniqueID(methodKey, true)).GetName(), strMethod);
    }
  }
}

TEST(StructsFixtures, LegacyLineSpectraAreFoundUnderTheOldType) {
  const CTamrel tamrel(std::string(PELIDOR_FIXTURES_DIR) + "/legacy/analysis.zel", true);
  // The legacy fixture stores no new-style data blocks, so every line spectrum read below must
  // come through the older type.
  EXPECT_TRUE(tamrel.FindUniqueIDs(Key::ForType(DATABLOCK_ANALYSIS_DATA_DATA)).empty());
  size_t nFound = 0;
  for (uint32_t nID : tamrel.FindUniqueIDs(Key::ForType(DATABLOCK_OLD_LINESPEC))) {
    const auto block = tamrel.ReadDataBlock(nID);
    // The old line spectrum type keeps the module in its first option and the spectrum in its
    // second, as the first test writes them.
    const auto nModule = static_cast<uint32_t>(block.arrOptions[0].m_nValue);
    const auto nSpectrum = static_cast<uint32_t>(block.arrOptions[1].m_nValue);
    // The owner halves are 0 because the old type carries no owner; the item read back must equal
    // the block's stored bytes.
    EXPECT_TRUE(ReadDataItem(tamrel, {0, 0, nSpectrum, ITEM_LINE_SPECTRUM, nModule}) == block.binData);
    ++nFound;
  }
  EXPECT_EQ(nFound, 3u);  // the dump shows three spectra
}

}  // namespace
}  // namespace Tamrel
