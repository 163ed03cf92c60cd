// Repair of an interrupted last session: only a writable acquisition repairs, it keeps the
// session's tag, reserved words and blocks, notes the repair in a comment, says so in the log and
// hands out IDs that the cut-off writer never recorded. Reading never writes a byte.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

#include "ZODS-Core/DataStorageService/Tamrel/Directory.h"
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "tests/ZODS-Core/DataStorageService/Tamrel/TamrelRuntimeTestSupport.h"

namespace Tamrel::TEST {
namespace {

using Key = CTamrel::CSearchOptions;

// The tag the interrupted session is written with; the writable test expects the repaired session
// to keep exactly this value.
constexpr uint32_t TAG = 7;
// Patched into the interrupted session's header as three consecutive 32-bit words; repair must
// carry them over unchanged, as GetReservedWords() is compared with this array.
constexpr std::array<uint32_t, 3> RESERVED = {11, 12, 13};

class TamrelRepair : public CRuntimeTest {
protected:
  void SetUp() override {
    CRuntimeTest::SetUp();
    m_strPath = m_dir / "analysis.zel";
    // Leaves the container whose last session was cut off, fills m_vecBlocks with the blocks that
    // session holds and m_nSessionAt with the session's byte position.
    auto vecBytes = InterruptedContainer(m_dir / "interrupted.zel", m_vecBlocks, m_nSessionAt, TAG);
    // Word i goes to m_nSessionAt + 16 + 4 * i, so 11, 12 and 13 land at offsets 16, 20 and 24.
    // Patching happens before Use() so that the file and m_vecBytes hold the same bytes.
    for (size_t i = 0; i < RESERVED.size(); ++i) PatchU32(vecBytes, m_nSessionAt + 16 + 4 * i, RESERVED[i]);
    Use(vecBytes);
  }

  // The file under test holds the bytes, dated in the past so that any write would show.
  void Use(const std::vector<uint8_t>& vecBytes) {
    // Kept so that ExpectUnchanged() can compare the file byte for byte.
    m_vecBytes = vecBytes;
    WriteFileBytes(m_strPath, vecBytes);
    // Set after writing, because writing the file moves its time to now.
    std::filesystem::last_write_time(m_strPath, m_timeOld);
  }
  // The time shows a rewrite even of identical bytes; the byte comparison shows any change of
  // content.
  void ExpectUnchanged() const {
    EXPECT_EQ(std::filesystem::last_write_time(m_strPath), m_timeOld);
    EXPECT_TRUE(ReadFileBytes(m_strPath) == m_vecBytes) << "the file was written";
  }

  std::string m_strPath;
  std::vector<SExpectedBlock> m_vecBlocks;
  uint32_t m_nSessionAt = 0;
  std::vector<uint8_t> m_vecBytes;
  // Truncated to whole seconds so that a file system storing coarser times can still return
  // exactly this value.
  const std::filesystem::file_time_type m_timeOld = std::chrono::time_point_cast<std::chrono::seconds>(
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
};

// A read-only acquisition reports the damaged session and reads all of its blocks. It keeps
// writers out, and it leaves both the file and the information log untouched.
TEST_F(TamrelRepair, ReadingAcquisitionWritesNothing) {
  CLogCapture log;
  {
    // CHeld acquires read-only unless told otherwise.
    CHeld reading(m_strPath);
    EXPECT_FALSE(reading->IsRepaired());
    EXPECT_TRUE(reading->HasDamagedSession());
    for (const auto& expected : m_vecBlocks)
      EXPECT_EQ(Text(reading->ReadDataBlock(expected.nUniqueID).binData), expected.strPayload);
    // Nor can it be had for writing while it is read.
    EXPECT_EQ(CodeOf([&] { CTamrel::GetTamrel(m_strPath, true, CTamrel::EAccess::Writable); }), TAMREL_ERR_READ_ONLY);
    EXPECT_TRUE(reading->CloseFile());
  }
  // Checked after the CHeld has given the container back, so a write on release would show as
  // well.
  ExpectUnchanged();
  EXPECT_TRUE(log.Information().empty());
}

TEST_F(TamrelRepair, WritableAcquisitionRepairsAndSaysSo) {
  // The cut-off writer drew IDs that the header never recorded.
  ASSERT_LE(GetU32(m_vecBytes, 10), m_vecBlocks.back().nUniqueID);
  // Started before acquisition, because the repair and its message happen inside GetTamrel().
  CLogCapture log;
  uint32_t nLater = 0;
  {
    // The repair runs during this acquisition; its one information line is checked right after.
    CHeld writing(m_strPath, CTamrel::EAccess::Writable);
    EXPECT_EQ(log.Information(), std::vector<std::string>{"auto-repair of tamrel in " + m_strPath + " succeeded!"});
    // What is handed out is the repaired file read once more.
    EXPECT_FALSE(writing->IsRepaired());
    EXPECT_FALSE(writing->IsCorrupt());
    EXPECT_FALSE(writing->HasDamagedSession());
    EXPECT_TRUE(writing->IsChecksumGood());
    // Added after the repair; this ID must not collide with any recorded ID and must be readable
    // after reopening.
    nLater = writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes("after the repair"));
  }
  // A fresh container outside the list, reading the file as the release left it.
  const CTamrel tamrel(m_strPath, true);
  ASSERT_FALSE(tamrel.IsCorrupt());
  ASSERT_GE(tamrel.GetSessionCount(), 3u);
  const auto& repaired = tamrel.GetSession(1);
  // The repaired session stays at the byte position that the fixture recorded.
  EXPECT_EQ(repaired.GetPosition(), m_nSessionAt);
  EXPECT_EQ(repaired.GetTag(), TAG);
  EXPECT_EQ(repaired.GetReservedWords(), RESERVED);
  EXPECT_TRUE(repaired.IsClean());
  EXPECT_FALSE(repaired.IsDamaged());
  for (const auto& expected : m_vecBlocks) {
    const auto block = tamrel.ReadDataBlock(expected.nUniqueID);
    EXPECT_TRUE(block.bChecksumOK);
    EXPECT_EQ(Text(block.binData), expected.strPayload);
  }

  // Exactly one comment block: the note of the repair.
  const auto vecComments = tamrel.FindUniqueIDs(Key::ForType(DATABLOCK_COMMENT));
  ASSERT_EQ(vecComments.size(), 1u);
  const auto comment = tamrel.ReadDataBlock(vecComments[0]);
  std::string strText;
  ZENIT::ZRL::GENERIC::CBinaryReader reader(comment.binData);
  reader >> strText;
  // A weekday name, an ISO date, two spaces, a 24-hour time, then UTC.
  EXPECT_TRUE(std::regex_match(strText, std::regex("auto-repaired on [A-Z][a-z]+day, \\d{4}-\\d\\d-\\d\\d  \\d\\d:\\d\\d:\\d\\d UTC")))
      << strText;

  // Every ID is used once.
  std::set<uint32_t> setIDs;
  // Each directory's own ID counts as well as its entries; insert() returns false on a duplicate.
  for (size_t s = 0; s < tamrel.GetSessionCount(); ++s) {
    const auto& directory = tamrel.GetSession(s).GetDirectory();
    EXPECT_TRUE(setIDs.insert(directory.GetOwnID()).second);
    for (const auto& entry : directory.GetEntries()) EXPECT_TRUE(setIDs.insert(entry.m_nUniqueID).second) << entry.m_nUniqueID;
  }
  EXPECT_EQ(Text(tamrel.ReadDataBlock(nLater).binData), "after the repair");
  // IDs drawn by the cut-off writer but missing from the header must not be handed out again.
  EXPECT_GT(tamrel.PeekNextUniqueID(), *setIDs.rbegin());
}

TEST_F(TamrelRepair, RepairWithoutRoomForItsCommentStillHolds) {
  // The free-space query installed by CRuntimeTest now reports no room at all.
  SetFreeSpace(0);
  CLogCapture log;
  {
    CHeld writing(m_strPath, CTamrel::EAccess::Writable);
    EXPECT_FALSE(writing->IsCorrupt());
    // No comment block was written, yet the container is not corrupt.
    EXPECT_TRUE(writing->FindUniqueIDs(Key::ForType(DATABLOCK_COMMENT)).empty());
  }
  // The failure to note the repair is logged, but the information line still reports success.
  EXPECT_TRUE(log.Contains("CTamrel::ReadSessions(): the repair of the tamrel in " + m_strPath + " could not be noted: "));
  EXPECT_EQ(log.Information(), std::vector<std::string>{"auto-repair of tamrel in " + m_strPath + " succeeded!"});
  const CTamrel tamrel(m_strPath, true);
  EXPECT_FALSE(tamrel.IsCorrupt());
  EXPECT_FALSE(tamrel.HasDamagedSession());
}

// A damaged session with another session after it is not repaired. Writable acquisition yields a
// corrupt container that refuses writes but still reads the first session's blocks.
TEST_F(TamrelRepair, DamagedSessionWithMoreBehindItIsLeftAsFound) {
  std::vector<SExpectedBlock> vecFirst;
  // Replaces the fixture's file; vecFirst receives the blocks of the first interrupted session.
  Use(TwoInterruptedSessions(m_dir.Path().string(), vecFirst));
  CLogCapture log;
  {
    CHeld writing(m_strPath, CTamrel::EAccess::Writable);
    EXPECT_FALSE(writing->IsRepaired());
    EXPECT_TRUE(writing->IsCorrupt());
    EXPECT_EQ(CodeOf([&] { writing->AddDataBlockDirect(DATABLOCK_MISC, 0, {}, Bytes("x")); }), TAMREL_ERR_READ_ONLY);
    for (const auto& expected : vecFirst)
      EXPECT_EQ(Text(writing->ReadDataBlock(expected.nUniqueID).binData), expected.strPayload);
  }
  ExpectUnchanged();
  EXPECT_TRUE(log.Information().empty());
}

}  // namespace
}  // namespace Tamrel::TEST
