// Summary answers: a collection block split after its count, else the single blocks collected in
// file and search order; per-key caching that survives re-reading and takes up blocks added
// directly; and the golden analyses' spectrum counts under the key the spectrum collection uses.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/Coding.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "tests/ZODS-Core/DataStorageService/Tamrel/TamrelRuntimeTestSupport.h"

namespace Tamrel::TEST {
namespace {

using Key = CTamrel::CSearchOptions;

// An option left empty, used for the spectrum in keys and in blocks that have none.
const OptionalLong NONE;
constexpr int32_t MODULE = 7;
constexpr int32_t ITEM_SUMMARY = 2000;

// The key the spectrum collection asks with: analysis ID, no spectrum, the summary item, module.
Key SummaryKey(int32_t nModule = MODULE) { return Key(DATABLOCK_ANALYSIS_DATA_SUMMARY, {5, 0, NONE, ITEM_SUMMARY, nModule}); }

// An answer holds the C-array magic, then the count, then the summaries. The golden test reads the
// magic at offset 0 and the count at offset 4. With no data only this header remains.
CBinary Answer(uint32_t nCount, const CBinary& binData) {
  CBinary bin;
  bin << ZENIT::ZRL::GENERIC::MagicCArray() << nCount;
  if (!binData.IsEmpty()) bin.Append(binData.GetData(), binData.GetSize());
  return bin;
}

// The payloads are streamed in the order given, which is the order an answer must list them.
CBinary Summaries(const std::vector<std::string>& vecPayloads) {
  CBinary bin;
  for (const auto& str : vecPayloads) bin << Bytes(str);
  return bin;
}

struct SBlock {
  int32_t nType;
  Options arrOptions;
  CBinary binPayload;
  uint32_t nAttributes = 0;
  bool bNewSession = false;  // closes the session before it
};

// bBuiltByScan is the flag the first GetSummaryContainer() call must report for the case.
struct SSummaryCase {
  const char* pszName;
  std::vector<SBlock> vecBlocks;
  Key key;
  CBinary binExpected;
  bool bBuiltByScan;
};

// A collection block's payload has the count and then the summaries, without magic; Answer() adds
// the magic, so splitting after the count yields the answer.
CBinary CollectionPayload(uint32_t nCount, const std::vector<std::string>& vecPayloads) {
  CBinary bin;
  bin << nCount;
  const CBinary binRest = Summaries(vecPayloads);
  if (!binRest.IsEmpty()) bin.Append(binRest.GetData(), binRest.GetSize());
  return bin;
}

std::vector<SSummaryCase> SummaryCases() {
  // Only s1, s2 and s3 should make up the SummaryKey answer. The others differ in module, have no
  // spectrum, belong to analysis 6 or are marked removed. s3 opens a new session, so collecting
  // crosses sessions.
  const std::vector<SBlock> vecSingles = {
      {DATABLOCK_ANALYSIS_DATA_SUMMARY, {5, 0, 1, ITEM_SUMMARY, MODULE}, Bytes("s1")},
      {DATABLOCK_ANALYSIS_DATA_SUMMARY, {5, 0, 3, ITEM_SUMMARY, 8}, Bytes("other module")},
      {DATABLOCK_ANALYSIS_DATA_SUMMARY, {5, 0, NONE, ITEM_SUMMARY, MODULE}, Bytes("no spectrum")},
      {DATABLOCK_ANALYSIS_DATA_SUMMARY, {6, 0, 4, ITEM_SUMMARY, MODULE}, Bytes("other analysis")},
      {DATABLOCK_ANALYSIS_DATA_SUMMARY, {5, 0, 5, ITEM_SUMMARY, MODULE}, Bytes("removed"), ATTR_REMOVED},
      {DATABLOCK_ANALYSIS_DATA_SUMMARY, {5, 0, 2, ITEM_SUMMARY, MODULE}, Bytes("s2")},
      {DATABLOCK_ANALYSIS_DATA_SUMMARY, {5, 0, 9, ITEM_SUMMARY, MODULE}, Bytes("s3"), 0, true},
  };
  // The collection block comes after the single blocks, and its answer replaces theirs without a
  // scan.
  std::vector<SBlock> vecWithCollection = vecSingles;
  vecWithCollection.push_back({DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION, {5, 0, NONE, ITEM_SUMMARY, MODULE},
                               CollectionPayload(2, {"c1", "c2"})});
  const CBinary binTwo = CollectionPayload(2, {"q1", "q2"});
  // NoSummaryAtAll asks for module 99, which no block has, and expects a count of 0 without a
  // scan. OldLineSummariesMatchTheKey leaves out the block whose second option is 1. In
  // OldCollectionIsKeyedByTheModuleAlone, the asked-for options 3 and 4 do not stop the collection
  // keyed only by the module from answering.
  return {
      {"SingleBlocksInFileOrder", vecSingles, SummaryKey(), Answer(3, Summaries({"s1", "s2", "s3"})), true},
      {"CollectionBlockAnswersAtOnce", vecWithCollection, SummaryKey(), Answer(2, Summaries({"c1", "c2"})), false},
      {"NoSummaryAtAll", vecSingles, SummaryKey(99), Answer(0, {}), false},
      {"OldLineSummariesMatchTheKey",
       {{DATABLOCK_OLD_LINESPECQUICK, {MODULE, NONE, NONE, NONE, NONE}, Bytes("q1")},
        {DATABLOCK_OLD_LINESPECQUICK, {MODULE, 1, NONE, NONE, NONE}, Bytes("other key")},
        {DATABLOCK_OLD_LINESPECQUICK, {MODULE, NONE, NONE, NONE, NONE}, Bytes("q2"), 0, true}},
       Key(DATABLOCK_OLD_LINESPECQUICK, {MODULE, NONE, NONE, NONE, NONE}), Answer(2, Summaries({"q1", "q2"})), true},
      {"OldCollectionIsKeyedByTheModuleAlone",
       {{DATABLOCK_OLD_SCANSPECQUICKCOLLECTION, {MODULE, NONE, NONE, NONE, NONE}, binTwo}},
       Key(DATABLOCK_OLD_SCANSPECQUICK, {MODULE, 3, 4, NONE, NONE}), Answer(2, Summaries({"q1", "q2"})), false},
  };
}

// Blocks with bNewSession close the current write session first. The path is returned so that it
// can be passed straight to CHeld.
std::string WriteBlocks(const std::string& strPath, const std::vector<SBlock>& vecBlocks) {
  auto pTamrel = CTamrel::CreateNew(strPath);
  for (const SBlock& block : vecBlocks) {
    if (block.bNewSession) pTamrel->CloseWriteSession();
    pTamrel->AppendDataBlock(block.nType, block.nAttributes, block.arrOptions, block.binPayload);
  }
  pTamrel->Close();
  return strPath;
}

using TamrelSummary = CRuntimeTest;

TEST_F(TamrelSummary, AnswerComesFromTheCollectionOrTheSingleBlocksAndIsCached) {
  for (const SSummaryCase& c : SummaryCases()) {
    SCOPED_TRACE(c.pszName);
    CHeld held(WriteBlocks(m_dir / (std::string(c.pszName) + ".zel"), c.vecBlocks));
    // Starts at the opposite of the expected value, so the call must set the flag in both
    // directions.
    bool bBuiltByScan = !c.bBuiltByScan;
    EXPECT_EQ(held->GetSummaryContainer(c.key, bBuiltByScan), c.binExpected);
    EXPECT_EQ(bBuiltByScan, c.bBuiltByScan);
    // The same container answers again with the same bytes and must report that it did not scan.
    EXPECT_EQ(held->GetSummaryContainer(c.key, bBuiltByScan), c.binExpected);
    EXPECT_FALSE(bBuiltByScan) << "the second answer comes from the cache";
  }
}

TEST_F(TamrelSummary, KeysWithoutSummariesAndShortCollectionsFail) {
  // The payload is two bytes, too short for the 32-bit count, so splitting the collection fails
  // with TAMREL_ERR_SPLIT.
  CHeld held(WriteBlocks(m_dir / "analysis.zel", {{DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION,
                                                   {5, 0, NONE, ITEM_SUMMARY, MODULE}, Bytes("12")}}));
  bool bBuiltByScan = false;
  // A key whose type is not a summary type is refused outright.
  EXPECT_EQ(CodeOf([&] { held->GetSummaryContainer(Key::ForType(DATABLOCK_DS_ANALYSIS), bBuiltByScan); }),
            TAMREL_ERR_INVALID_SUMMARY_KEY);
  EXPECT_EQ(CodeOf([&] { held->GetSummaryContainer(SummaryKey(), bBuiltByScan); }), TAMREL_ERR_SPLIT);
}

TEST_F(TamrelSummary, CacheIsGatheredAgainAfterRereadingAndTakesUpDirectAdds) {
  const std::vector<SSummaryCase> vecCases = SummaryCases();
  const std::string strPath = WriteBlocks(m_dir / "analysis.zel", vecCases[0].vecBlocks);
  bool bBuiltByScan = false;
  {
    CHeld reading(strPath);
    // Fills the cache with s1, s2 and s3.
    const CBinary binBefore = reading->GetSummaryContainer(SummaryKey(), bBuiltByScan);
    {
      // A separate container that the list does not hand out; it appends s4 to the file, unseen by
      // the reader until RereadSessions().
      CTamrel writer(strPath, true, CTamrel::EAccess::Writable);
      writer.AppendDataBlock(DATABLOCK_ANALYSIS_DATA_SUMMARY, 0, {5, 0, 10, ITEM_SUMMARY, MODULE}, Bytes("s4"));
    }
    EXPECT_TRUE(reading->RereadSessions());
    EXPECT_EQ(reading->FindUniqueIDs(Key(DATABLOCK_ANALYSIS_DATA_SUMMARY, {5, 0, OptionalLong::Wildcard(), ITEM_SUMMARY, MODULE})).size(), 4u);
    // What the sessions hold now, as a container opened afresh answers: a reader that shares
    // this container later must not be handed the summaries of before.
    const CBinary binAfter = reading->GetSummaryContainer(SummaryKey(), bBuiltByScan);
    EXPECT_NE(binAfter, binBefore);
    // The cache after rereading must match what a container opened afresh builds.
    EXPECT_EQ(binAfter, CTamrel(strPath, true).GetSummaryContainer(SummaryKey(), bBuiltByScan));
  }

  // A block added through the container itself joins every answer that a fresh build would
  // give it to, and no other.
  CHeld writing(strPath, CTamrel::EAccess::Writable);
  const Key keyAny(DATABLOCK_ANALYSIS_DATA_SUMMARY, {5, 0, OptionalLong::Wildcard(), ITEM_SUMMARY, MODULE});
  // Caches the SummaryKey answer before the additions, so the later answers test that the cache
  // takes up new blocks.
  writing->GetSummaryContainer(SummaryKey(), bBuiltByScan);
  // Kept to show that blocks for module 7 leave the module-8 answer alone.
  const CBinary binOtherModule = writing->GetSummaryContainer(SummaryKey(8), bBuiltByScan);
  writing->AddDataBlockDirect(DATABLOCK_ANALYSIS_DATA_SUMMARY, 0, {5, 0, 11, ITEM_SUMMARY, MODULE}, Bytes("s5"));
  // A block with no spectrum, which must stay out of every answer below.
  writing->AddDataBlockDirect(DATABLOCK_ANALYSIS_DATA_SUMMARY, 0, {5, 0, NONE, ITEM_SUMMARY, MODULE}, Bytes("no spectrum"));
  // Five summaries: s1 to s3 from the file, s4 from the other writer, and s5 added directly.
  const CBinary binAll = Answer(5, Summaries({"s1", "s2", "s3", "s4", "s5"}));
  EXPECT_EQ(writing->GetSummaryContainer(SummaryKey(), bBuiltByScan), binAll);
  EXPECT_EQ(writing->GetSummaryContainer(keyAny, bBuiltByScan), binAll);
  EXPECT_FALSE(bBuiltByScan) << "the block's own key was answered before the block was added";
  EXPECT_EQ(writing->GetSummaryContainer(SummaryKey(8), bBuiltByScan), binOtherModule);
  // The same answer from scratch.
  writing->CloseFile();
  EXPECT_EQ(CTamrel(strPath, true).GetSummaryContainer(SummaryKey(), bBuiltByScan), binAll);
}

// ---- Golden analyses

uint32_t ExpectedSpectrumCount(const std::string& strExpectedFile) {
  // A missing file reads as empty text, so the search fails and the result is UINT32_MAX.
  std::ifstream in(strExpectedFile);
  std::stringstream text;
  text << in.rdbuf();
  std::smatch match;
  const std::string str = text.str();
  // The first "spectrum_count" number in the text is taken. UINT32_MAX is returned when there is
  // none, so the count check fails instead of matching an empty answer.
  if (!std::regex_search(str, match, std::regex("\"spectrum_count\"\\s*:\\s*(\\d+)"))) return UINT32_MAX;
  return static_cast<uint32_t>(std::stoul(match[1]));
}

// The module key of the analysis' acquisition module: option 3 of its module block, which is
// keyed by the method ID and item 1000 (else 5000); 0 when there is none.
int32_t ModuleKey(const CTamrel& tamrel, const CAnalysisDataEntry& analysis) {
  const OptionalLong any = OptionalLong::Wildcard();
  // Item 1000 is tried before 5000; the first ID found decides the result.
  for (int32_t nItem : {1000, 5000}) {
    try {
      const uint32_t nID = tamrel.FindUniqueID(
          Key(DATABLOCK_DS_MODULE, {static_cast<int32_t>(analysis.GetMethodIdLow()),
                                    static_cast<int32_t>(analysis.GetMethodIdHigh()), any, nItem, any}),
          false);
      if (nID != 0) {
        // Index 2 is the block's third option.
        const OptionalLong option = tamrel.ReadDataBlock(nID).arrOptions[2];
        return option.IsPresent() ? option.m_nValue : 0;
      }
    } catch (const ZENIT::ZRL::GENERIC::CDSSException&) {
      return 0;
    }
  }
  return 0;
}

TEST_F(TamrelSummary, GoldenAnalysesGiveTheSpectrumCountsOfTheirExpectedFiles) {
  size_t nChecked = 0;
  // Each fixture is a directory holding analysis.zel and a sibling file with the directory's name
  // plus ".expected.json"; anything else is skipped.
  for (const auto& entry : std::filesystem::directory_iterator(PELIDOR_FIXTURES_DIR)) {
    const std::string strContainer = (entry.path() / "analysis.zel").string();
    const std::string strExpected = entry.path().string() + ".expected.json";
    if (!entry.is_directory() || !std::filesystem::exists(strContainer) || !std::filesystem::exists(strExpected)) continue;
    SCOPED_TRACE(strContainer);
    const auto timeBefore = std::filesystem::last_write_time(strContainer);
    {
      CHeld held(strContainer);
      CAnalysisDataEntry analysis;
      const CBinary binRecord = held->ReadDataBlock(held->FindUniqueID(Key::ForType(DATABLOCK_DS_ANALYSIS), true)).binData;
      ZENIT::ZRL::GENERIC::CBinaryReader reader(binRecord);
      analysis.ReadFrom(reader);
      const int32_t nModule = ModuleKey(*held, analysis);
      bool bBuiltByScan = false;
      // The analysis ID is split into low and high options. The spectrum is left empty, as in
      // SummaryKey().
      CBinary binAnswer = held->GetSummaryContainer(
          Key(DATABLOCK_ANALYSIS_DATA_SUMMARY, {static_cast<int32_t>(analysis.m_nAnalysisIdLow),
                                                static_cast<int32_t>(analysis.m_nAnalysisIdHigh), NONE, ITEM_SUMMARY, nModule}),
          bBuiltByScan);
      // At least the magic and the count must be present before either is decoded.
      ASSERT_GE(binAnswer.GetSize(), 8u);
      // A count of 0 means there are no new-style summaries, so the old line summaries keyed by
      // the module are asked instead.
      if (ZENIT::ZRL::GENERIC::DecodeFixed32(binAnswer.GetData() + 4) == 0)
        binAnswer = held->GetSummaryContainer(Key(DATABLOCK_OLD_LINESPECQUICK, {nModule, NONE, NONE, NONE, NONE}), bBuiltByScan);
      EXPECT_EQ(ZENIT::ZRL::GENERIC::DecodeFixed32(binAnswer.GetData()), ZENIT::ZRL::GENERIC::MagicCArray().GetValue());
      EXPECT_EQ(ZENIT::ZRL::GENERIC::DecodeFixed32(binAnswer.GetData() + 4), ExpectedSpectrumCount(strExpected));
    }
    // Reading the golden container must not have written to it.
    EXPECT_EQ(std::filesystem::last_write_time(strContainer), timeBefore);
    ++nChecked;
  }
  // Requiring at least four fixtures makes an empty or missing fixture directory fail instead of
  // passing.
  EXPECT_GE(nChecked, 4u);
}

}  // namespace
}  // namespace Tamrel::TEST
