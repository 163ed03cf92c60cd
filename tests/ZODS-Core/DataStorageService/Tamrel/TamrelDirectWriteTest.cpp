// Writing through a listed container: free blocks taken up in place (the smallest that fits),
// the disk's free space checked first, sessions closed at their block limit, comment blocks, and
// a reading container that writes nothing.

#include <gtest/gtest.h>

#include <map>
#include "ZODS-Core/DataStorageService/Tamrel/Directory.h"
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "tests/ZODS-Core/DataStorageService/Tamrel/TamrelRuntimeTestSupport.h"

namespace Tamrel::TEST {
namespace {

using Key = CTamrel::CSearchOptions;

// Goes through the session that lists the ID to that session's directory entry and returns the
// block's position in the file, so tests can compare where a block sits before and after a write.
uint32_t PositionOf(const CTamrel& tamrel, uint32_t nUniqueID) {
  return tamrel.FindSession(nUniqueID).GetDirectory().FindEntry(nUniqueID)->m_nPosition;
}

// Reading the file afresh finds it sound and every block as expected.
void ExpectSound(const std::string& strPath, const std::vector<SExpectedBlock>& vecBlocks) {
  // A separate container opened on the path, so the checks see what is on disk rather than a
  // writer's in-memory state; ExpectSound is also called while a writer is still held.
  const CTamrel tamrel(strPath, true);
  EXPECT_FALSE(tamrel.IsCorrupt());
  EXPECT_TRUE(tamrel.IsChecksumGood());
  for (const auto& expected : vecBlocks) {
    const auto block = tamrel.ReadDataBlock(expected.nUniqueID);
    // The payload is streamed into the failure message so a failing block can be told apart.
    EXPECT_TRUE(block.bChecksumOK) << expected.strPayload;
    EXPECT_EQ(block.nType, expected.nType);
    EXPECT_EQ(block.arrOptions, expected.arrOptions);
    EXPECT_EQ(Text(block.binData), expected.strPayload);
  }
}

using TamrelDirectWrite = CRuntimeTest;

// A few KB of deflated zeros can claim any size: a reader inflates a block up to the limit and
// hands a larger one out as stored, as it does a broken stream; a check sees it deflated.
TEST_F(TamrelDirectWrite, DeflatedBlockInflatesUpToTheBlockLimitAndNoFurther) {
  const std::string strPath = m_dir / "analysis.zel";
  // Leaves an empty container on disk for the held writer to open.
  CTamrel::CreateNew(strPath)->Close();
  uint32_t nAtLimit = 0, nPastLimit = 0;
  {
    CHeld writing(strPath, CTamrel::EAccess::Writable);
    // Zeros deflate to a small stream, so a buffer exactly at the limit costs little space in the
    // file.
    std::vector<uint8_t> vecZeros(BLOCK_INFLATED_MAX_SIZE, 0);
    nAtLimit = writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, CBinary(vecZeros.data(), vecZeros.size()));
    // One byte more puts this second block just past the limit.
    vecZeros.push_back(0);
    nPastLimit = writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, CBinary(vecZeros.data(), vecZeros.size()));
  }
  const CTamrel tamrel(strPath, true);
  const auto atLimit = tamrel.ReadDataBlock(nAtLimit);
  EXPECT_TRUE(atLimit.bChecksumOK);
  EXPECT_EQ(atLimit.binData.GetSize(), BLOCK_INFLATED_MAX_SIZE);
  const auto pastLimit = tamrel.ReadDataBlock(nPastLimit);
  EXPECT_TRUE(pastLimit.bChecksumOK);
  // The past-limit block comes back as its stored deflated stream, far smaller than the bytes
  // written, and its checksum still checks.
  EXPECT_LT(pastLimit.binData.GetSize(), 1000000u);  // the stored stream

  uint32_t nPosition = PositionOf(tamrel, nPastLimit);
  CTamrel::SDataBlock stored;
  // ReadStoredBlock moves nPosition past the block it read, which the next check relies on.
  EXPECT_TRUE(tamrel.FindSession(nPastLimit).ReadStoredBlock(nPosition, stored));
  EXPECT_EQ(stored.binData, pastLimit.binData);
  // The position advances by the block frame plus the stored bytes, e.g. a stored stream of 1000
  // bytes moves it by BLOCK_FRAME_SIZE + 1000.
  EXPECT_EQ(nPosition, PositionOf(tamrel, nPastLimit) + BLOCK_FRAME_SIZE + stored.binData.GetSize());
}

TEST_F(TamrelDirectWrite, SessionIsClosedWhenItHoldsTheBlockLimit) {
  const std::string strPath = m_dir / "analysis.zel";
  CTamrel::CreateNew(strPath)->Close();
  std::vector<SExpectedBlock> vecBlocks;
  {
    CHeld writing(strPath, CTamrel::EAccess::Writable);
    for (size_t i = 0; i < SESSION_BLOCK_LIMIT; ++i) {
      const std::string strPayload = "block " + std::to_string(i);
      // The first option holds the index, so each block's options differ and a mix-up would show.
      const Options arrOptions = {static_cast<int32_t>(i), OptionalLong(), OptionalLong(), OptionalLong(), OptionalLong()};
      // The trailing number is the index of the session expected to hold the block: 0 for these, 1
      // for the block written after the limit.
      vecBlocks.push_back({writing->AddDataBlockDirect(DATABLOCK_MISC, 0, arrOptions, Bytes(strPayload)), DATABLOCK_MISC,
                           arrOptions, strPayload, 0});
    }
    // The full session is already finished on disk.
    ExpectSound(strPath, vecBlocks);
    // The session already holds the limit, so this block has to open a second one.
    vecBlocks.push_back({writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes("next session")), DATABLOCK_MISC, {},
                         "next session", 1});
  }
  ExpectSound(strPath, vecBlocks);
  const CTamrel tamrel(strPath, true);
  // Exactly two sessions: the first at the limit, the second holding the one extra block.
  ASSERT_EQ(tamrel.GetSessionCount(), 2u);
  EXPECT_EQ(tamrel.GetSession(0).GetDirectory().GetEntryCount(), SESSION_BLOCK_LIMIT);
  EXPECT_EQ(tamrel.GetSession(1).GetDirectory().GetEntryCount(), 1u);
}

// A container with free blocks of the spaces 40 (first session), 100 and 10 (second session),
// among other blocks; the free block that a case expects to be taken up is named by its space.
class TamrelFreeBlocks : public CRuntimeTest {
protected:
  void SetUp() override {
    CRuntimeTest::SetUp();
    m_strPath = m_dir / "analysis.zel";
    auto pTamrel = CTamrel::CreateNew(m_strPath);
    // Free blocks are keyed by their space (payload length plus slack); every other block is kept
    // as one that must survive each write unchanged.
    const auto Add = [&](int32_t nType, uint32_t nAttributes, const std::string& strPayload, uint32_t nSlack) {
      const uint32_t nID = pTamrel->AppendDataBlock(nType, nAttributes, {}, Bytes(strPayload), nSlack, false);
      // E.g. 30 spaces with slack 10 give key 40.
      if (nType == DATABLOCK_FREE) m_mapFreeBySpace[static_cast<uint32_t>(strPayload.size()) + nSlack] = nID;
      else m_vecKept.push_back({nID, nType, {}, strPayload, 0});
    };
    Add(DATABLOCK_DS_ANALYSIS, 0, "analysis", 0);
    Add(DATABLOCK_FREE, ATTR_REWRITABLE, std::string(30, ' '), 10);
    // Ends the first session, so the 40 block lies in a different session from the 100 and 10
    // blocks.
    pTamrel->CloseWriteSession();
    Add(DATABLOCK_FREE, ATTR_REWRITABLE, std::string(100, ' '), 0);
    Add(DATABLOCK_MISC, 0, "misc", 0);
    Add(DATABLOCK_FREE, ATTR_REWRITABLE, std::string(10, ' '), 0);
    Add(DATABLOCK_FREE, 0, std::string(500, ' '), 0);  // free, but not to be rewritten
    pTamrel->Close();
  }

  std::string m_strPath;
  // Space to ID for every free block, including the 500 block that lacks ATTR_REWRITABLE, so four
  // entries.
  std::map<uint32_t, uint32_t> m_mapFreeBySpace;
  std::vector<SExpectedBlock> m_vecKept;
};

TEST_F(TamrelFreeBlocks, SmallestFreeBlockThatFitsIsRewrittenInPlace) {
  struct SCase {
    size_t nData;
    uint32_t nSlack;
    uint32_t nFreeSpaceUsed;
  };
  const std::vector<uint8_t> vecPristine = ReadFileBytes(m_strPath);
  // The needed space is data plus slack: 30 fits 40 (the 10 block is too small), 10 fits 10
  // exactly, 20+25=45 skips 40 for 100, and 41 skips 40 for 100. The 500 block is never chosen
  // because it is not rewritable.
  for (const SCase& c : {SCase{30, 0, 40}, SCase{10, 0, 10}, SCase{20, 25, 100}, SCase{41, 0, 100}}) {
    SCOPED_TRACE(c.nData);
    // Restores the pristine file, so no case sees the free block an earlier case used up.
    WriteFileBytes(m_strPath, vecPristine);
    const uint32_t nFreeID = m_mapFreeBySpace.at(c.nFreeSpaceUsed);
    const std::string strPayload(c.nData, 'd');
    const Options arrOptions = {1, 2, 3, 4, 5};
    uint32_t nID = 0;
    uint32_t nFreeAt = 0;
    {
      CHeld writing(m_strPath, CTamrel::EAccess::Writable);
      // The free block's position is taken before the write, because the write removes that entry.
      nFreeAt = PositionOf(*writing, nFreeID);
      nID = writing->AddDataBlockDirect(DATABLOCK_ANALYSIS_DATA_DATA, 0, arrOptions, Bytes(strPayload), c.nSlack);
      EXPECT_EQ(PositionOf(*writing, nID), nFreeAt);
    }
    // The same file size shows the block went into the free block rather than onto the end.
    EXPECT_EQ(ReadFileBytes(m_strPath).size(), vecPristine.size()) << "nothing was appended";
    auto vecExpected = m_vecKept;
    vecExpected.push_back({nID, DATABLOCK_ANALYSIS_DATA_DATA, arrOptions, strPayload, 0});
    ExpectSound(m_strPath, vecExpected);
    const CTamrel tamrel(m_strPath, true);
    EXPECT_EQ(CodeOf([&] { tamrel.ReadDataBlock(nFreeID); }), TAMREL_ERR_NOT_FOUND);
    // The new entry keeps the free block's whole space, not its own size: 30 bytes written into
    // the 40 block still list 40.
    EXPECT_EQ(tamrel.FindSession(nID).GetDirectory().FindEntry(nID)->m_nSpace, c.nFreeSpaceUsed);
    // Exactly one free block fewer than SetUp made.
    EXPECT_EQ(tamrel.FindUniqueIDs(Key::ForType(DATABLOCK_FREE)).size(), m_mapFreeBySpace.size() - 1);
  }
}

TEST_F(TamrelFreeBlocks, BlockThatFitsNoFreeBlockIsAppended) {
  const size_t nSizeBefore = ReadFileBytes(m_strPath).size();
  uint32_t nID = 0;
  // Captured before the writer is opened, so the message logged during the write is caught.
  CLogCapture log;
  {
    CHeld writing(m_strPath, CTamrel::EAccess::Writable);
    // 200 bytes exceed the 40, 100 and 10 blocks, so only the non-rewritable 500 block is large
    // enough.
    nID = writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes(std::string(200, 'x')), 0);
  }
  EXPECT_GT(ReadFileBytes(m_strPath).size(), nSizeBefore);
  auto vecExpected = m_vecKept;
  vecExpected.push_back({nID, DATABLOCK_MISC, {}, std::string(200, 'x'), 0});
  ExpectSound(m_strPath, vecExpected);
  const CTamrel tamrel(m_strPath, true);
  // The append opens a third session after the two SetUp wrote.
  EXPECT_EQ(tamrel.GetSessionCount(), 3u);
  // No free block was consumed.
  EXPECT_EQ(tamrel.FindUniqueIDs(Key::ForType(DATABLOCK_FREE)).size(), m_mapFreeBySpace.size());
  // The smallest fitting free block (500 bytes) may not be rewritten: said, then appended.
  EXPECT_TRUE(log.Contains("CTamrel::AddDataBlockDirect(): Changing freeblock failed! This should not happen and "
                           "indicates a program error. I will proceed by adding to the Tamrel-File, your data is "
                           "most probably safe. Contact ZENIT!"));
}

TEST_F(TamrelDirectWrite, FullDiskRefusesTheBlockWithTheBytesNeeded) {
  const SSmallContainer small = Small();
  const std::string strPayload(300, 'p');  // fits no free block: there is none
  // Needed bytes are payload plus slack plus the bound for a directory of one entry plus the
  // margin.
  const uint64_t nNeeded = strPayload.size() + 7 + CTamrel::CDirectory::PlannedSizeBound(1) + FREE_SPACE_MARGIN;
  {
    CHeld writing(small.strPath, CTamrel::EAccess::Writable);
    // One byte short of what the write needs.
    SetFreeSpace(nNeeded - 1);
    try {
      writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes(strPayload), 7);
      FAIL() << "wrote beyond the free space";
    } catch (const ZENIT::ZRL::GENERIC::CDSSException& e) {
      EXPECT_EQ(e.GetCode(), TAMREL_ERR_DISK_FULL);
      // The exception's first text carries the needed byte count in decimal.
      EXPECT_EQ(e.GetText(0), std::to_string(nNeeded));
    }
  }
  {
    // No session was begun for it.
    const CTamrel tamrel(small.strPath, true);
    EXPECT_FALSE(tamrel.IsCorrupt());
    EXPECT_EQ(tamrel.GetSessionCount(), 2u);
  }
  // Exactly the needed amount is enough.
  SetFreeSpace(nNeeded);
  uint32_t nID = 0;
  {
    CHeld writing(small.strPath, CTamrel::EAccess::Writable);
    nID = writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes(strPayload), 7);
  }
  auto vecExpected = small.vecBlocks;
  // The block lands in a third session, index 2, after the small container's two.
  vecExpected.push_back({nID, DATABLOCK_MISC, {}, strPayload, 2});
  ExpectSound(small.strPath, vecExpected);
}

TEST_F(TamrelDirectWrite, WritingFlushesAtMostEveryFewSeconds) {
  const SSmallContainer small = Small();
  CHeld writing(small.strPath, CTamrel::EAccess::Writable);
  writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes("first"));
  const int64_t nFlushed = GetRuntimeSeconds();
  // The first write flushes and stamps the current runtime.
  EXPECT_EQ(CTamrel::GetLastFlushTime(), nFlushed);
  Advance(FLUSH_INTERVAL_SECONDS - 1);
  writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes("second"));
  // One second short of the interval, the second write does not flush.
  EXPECT_EQ(CTamrel::GetLastFlushTime(), nFlushed);
  Advance(1);
  writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes("third"));
  // A flush happens once the full interval has passed, and the stamp moves to the time of the
  // flush.
  EXPECT_EQ(CTamrel::GetLastFlushTime(), nFlushed + FLUSH_INTERVAL_SECONDS);
}

TEST_F(TamrelDirectWrite, CommentIsAStoredTextWithoutOptions) {
  const SSmallContainer small = Small();
  uint32_t nID = 0;
  {
    CHeld writing(small.strPath, CTamrel::EAccess::Writable);
    nID = writing->AddComment("calibrated by hand");
  }
  const CTamrel tamrel(small.strPath, true);
  const auto block = tamrel.ReadDataBlock(nID);
  EXPECT_EQ(block.nType, DATABLOCK_COMMENT);
  EXPECT_EQ(block.nAttributes, 0u);
  // A comment carries no attributes and no options.
  EXPECT_EQ(block.arrOptions, Options{});
  // The block's space agrees with its directory entry.
  EXPECT_EQ(block.nSpace, tamrel.FindSession(nID).GetDirectory().FindEntry(nID)->m_nSpace);
  std::string strText;
  ZENIT::ZRL::GENERIC::CBinaryReader reader(block.binData);
  reader >> strText;
  EXPECT_EQ(strText, "calibrated by hand");
  // Nothing remains after the one serialized string, so the payload is exactly that text.
  EXPECT_EQ(reader.GetRemaining(), 0u);
}

TEST_F(TamrelDirectWrite, ReadingContainerWritesNothing) {
  const SSmallContainer small = Small();
  const auto vecBefore = ReadFileBytes(small.strPath);
  {
    CHeld reading(small.strPath);
    // Both write paths refuse with the read-only code.
    EXPECT_EQ(CodeOf([&] { reading->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes("x")); }), TAMREL_ERR_READ_ONLY);
    EXPECT_EQ(CodeOf([&] { reading->AddComment("x"); }), TAMREL_ERR_READ_ONLY);
    EXPECT_TRUE(reading->CloseFile());
  }
  // The file is byte for byte unchanged after the refused writes and the close.
  EXPECT_EQ(ReadFileBytes(small.strPath), vecBefore);
}

}  // namespace
}  // namespace Tamrel::TEST
