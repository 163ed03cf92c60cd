// Damaged containers: every outcome is a table error or a degraded reading, never a crash, a
// hang, a huge allocation or a write. Truncation at every length and a flip of every byte of a
// small container are checked against what its layout predicts.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>

#include "ZODS-Core/DataStorageService/Tamrel/WriteSession.h"
#include "tests/ZODS-Core/DataStorageService/Tamrel/TamrelTestSupport.h"

namespace Tamrel::TEST {
namespace {

using Key = CTamrel::CSearchOptions;

enum class EOutcome {
  Clean,     // opens clean, every block reads as written
  BadBlock,  // opens clean, the blocks named fail to read or fail their checksum
  Rebuilt,   // opens with a session rebuilt by scanning
  Corrupt,   // opens marked corrupt
  Fails      // does not open; the code says why
};

// The defaulted comparison covers all three members, so a test checks the outcome, the code and
// the bad IDs in one assertion; nCode is set only for Fails.
struct SOutcome {
  EOutcome eOutcome = EOutcome::Clean;
  uint32_t nCode = 0;
  std::set<uint32_t> setBadIDs;

  friend bool operator==(const SOutcome&, const SOutcome&) = default;
};

// Lets gtest print both sides of a failed comparison, with the code shown in hex.
std::ostream& operator<<(std::ostream& os, const SOutcome& o) {
  // The names must follow the enumerators' order, because the enum's value indexes this array.
  static const char* const names[] = {"Clean", "BadBlock", "Rebuilt", "Corrupt", "Fails"};
  os << names[static_cast<int>(o.eOutcome)] << " code 0x" << std::hex << o.nCode << std::dec << " bad {";
  for (uint32_t n : o.setBadIDs) os << ' ' << n;
  return os << " }";
}

// The IDs among the expected blocks that do not read back as written.
std::set<uint32_t> BadBlocks(const CTamrel& tamrel, const std::vector<SExpectedBlock>& vecBlocks) {
  // A block is bad when reading it throws a CDSSException, its checksum flag is down, its type
  // differs or its payload text differs; other exception types pass through.
  std::set<uint32_t> setBad;
  for (const auto& expected : vecBlocks) {
    try {
      const auto block = tamrel.ReadDataBlock(expected.nUniqueID);
      if (!block.bChecksumOK || block.nType != expected.nType || Text(block.binData) != expected.strPayload)
        setBad.insert(expected.nUniqueID);
    } catch (const ZENIT::ZRL::GENERIC::CDSSException&) {
      setBad.insert(expected.nUniqueID);
    }
  }
  return setBad;
}

// The order of checks matters. A corrupt container returns before any block is read, and a rebuilt
// session reports its bad blocks under Rebuilt. Only otherwise does the bad set choose between
// Clean and BadBlock. A constructor that throws gives Fails with the exception's code.
SOutcome Examine(const std::string& strPath, const std::vector<SExpectedBlock>& vecBlocks) {
  try {
    CTamrel tamrel(strPath, true);
    if (tamrel.IsCorrupt()) return {EOutcome::Corrupt, 0, {}};
    std::set<uint32_t> setBad = BadBlocks(tamrel, vecBlocks);
    if (tamrel.HasDamagedSession()) return {EOutcome::Rebuilt, 0, setBad};
    return {setBad.empty() ? EOutcome::Clean : EOutcome::BadBlock, 0, setBad};
  } catch (const ZENIT::ZRL::GENERIC::CDSSException& e) {
    return {EOutcome::Fails, e.GetCode(), {}};
  }
}

// Where the parts of a finished container lie, taken from a clean reading of it.
struct SLayout {
  struct SBlock {
    // nStored is the length word from the block header; nSlack is the room the directory entry
    // reserves past the stored bytes.
    uint32_t nPosition, nStored, nSlack, nUniqueID;
  };
  struct SSession {
    uint32_t nPosition, nLength, nDirectory, nDirectoryEnd;  // directory block [nDirectory, nDirectoryEnd)
    std::vector<SBlock> vecBlocks;
  };
  std::vector<SSession> vecSessions;
  uint32_t nEndOfSessions = 0;

  // Reads the raw bytes and also opens the same file, so positions from the directory can be
  // paired with lengths read straight from the bytes.
  static SLayout Of(const std::string& strPath) {
    const auto vecBytes = ReadFileBytes(strPath);
    const CTamrel tamrel(strPath, true);
    SLayout layout;
    layout.nEndOfSessions = tamrel.GetEndOfSessions();
    for (size_t i = 0; i < tamrel.GetSessionCount(); ++i) {
      const auto& session = tamrel.GetSession(i);
      const auto& directory = session.GetDirectory();
      SSession s{session.GetPosition(), session.GetLength(), directory.GetPosition(),
                 directory.GetPosition() + BLOCK_FRAME_SIZE + directory.GetPlannedSize(), {}};
      for (const auto& entry : directory.GetEntries()) {
        // The stored length is the second word of the block header, at offset 4.
        const uint32_t nStored = GetU32(vecBytes, entry.m_nPosition + 4);
        s.vecBlocks.push_back({entry.m_nPosition, nStored, entry.m_nSpace - nStored, entry.m_nUniqueID});
      }
      layout.vecSessions.push_back(s);
    }
    return layout;
  }
};

// What a flip of each byte must lead to.
std::vector<std::optional<SOutcome>> PredictFlips(const SLayout& layout, size_t nFileSize) {
  // Later marks overwrite earlier ones. A byte that no mark reaches stays empty, and the flip test
  // then fails on it.
  std::vector<std::optional<SOutcome>> vec(nFileSize);
  const auto Mark = [&](size_t nFrom, size_t nTo, const SOutcome& outcome) {
    for (size_t i = nFrom; i < nTo; ++i) vec[i] = outcome;
  };
  const SOutcome clean{EOutcome::Clean, 0, {}};
  const SOutcome corrupt{EOutcome::Corrupt, 0, {}};
  const SOutcome badHeader{EOutcome::Fails, TAMREL_ERR_FILE_HEADER, {}};
  // Bytes 0 to 9 and 14 to 17 of the file header make the opening fail with the header code; the
  // unchecked bytes lie between them.
  Mark(0, 10, badHeader);
  Mark(10, 14, clean);  // next unique ID: no reader checks it
  Mark(14, 18, badHeader);
  for (const auto& s : layout.vecSessions) {
    // A flip in the first three words of the session header marks the container corrupt.
    Mark(s.nPosition, s.nPosition + 12, corrupt);  // magic, length, directory offset
    Mark(s.nPosition + 12, s.nPosition + SESSION_HEADER_SIZE, clean);  // tag and reserved words
    for (const auto& b : s.vecBlocks) {
      const uint32_t nEnd = b.nPosition + BLOCK_FRAME_SIZE + b.nStored;
      // A flip anywhere in a block's header, payload or checksum spoils that block alone; its
      // slack is never read.
      Mark(b.nPosition, nEnd, {EOutcome::BadBlock, 0, {b.nUniqueID}});
      Mark(nEnd, nEnd + b.nSlack, clean);
    }
    // A damaged directory is not believed; a finished session cannot be rebuilt past it.
    Mark(s.nDirectory, s.nDirectoryEnd, corrupt);
    Mark(s.nDirectoryEnd, s.nDirectoryEnd + CHECKSUM_SIZE, corrupt);  // session checksum
    // The terminator that follows each session's length.
    Mark(s.nPosition + s.nLength, s.nPosition + s.nLength + SESSION_TERMINATOR_SIZE, corrupt);
  }
  // The file checksum just past the last session.
  Mark(layout.nEndOfSessions, layout.nEndOfSessions + CHECKSUM_SIZE, corrupt);
  return vec;
}

class TamrelDamage : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test starts from the bytes of pristine.zel and writes its variant to analysis.zel, so
    // the pristine file and its layout stay untouched.
    m_small = WriteSmallContainer(m_dir / "pristine.zel");
    m_vecPristine = ReadFileBytes(m_small.strPath);
    m_strPath = m_dir / "analysis.zel";
  }

  // Writes the bytes as the file under test, dated in the past so that any write would show.
  void Use(const std::vector<uint8_t>& vecBytes) {
    // Use must run before each opening, because the old modification time and the kept bytes are
    // what ExpectUnchanged compares against.
    WriteFileBytes(m_strPath, vecBytes);
    std::filesystem::last_write_time(m_strPath, m_timeOld);
  }
  void ExpectUnchanged(const std::vector<uint8_t>& vecBytes) {
    // A write that left the bytes equal would still move the time, and a write that kept the time
    // would still change the bytes.
    EXPECT_EQ(std::filesystem::last_write_time(m_strPath), m_timeOld);
    EXPECT_TRUE(ReadFileBytes(m_strPath) == vecBytes) << "the file was changed by reading it";
  }
  SOutcome ExamineUsed() { return Examine(m_strPath, m_small.vecBlocks); }

  ZENIT::TEST::CTempDir m_dir;
  SSmallContainer m_small;
  std::vector<uint8_t> m_vecPristine;
  std::string m_strPath;
  // Whole seconds: some file systems and runtimes keep no finer modification times.
  const std::filesystem::file_time_type m_timeOld = std::chrono::floor<std::chrono::seconds>(
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
};

// The file must stay below 12000 bytes because the flip and truncation tests open it once per
// byte.
TEST_F(TamrelDamage, SmallContainerIsSmallAndClean) {
  EXPECT_LT(m_vecPristine.size(), 12000u);
  Use(m_vecPristine);
  EXPECT_EQ(ExamineUsed(), (SOutcome{EOutcome::Clean, 0, {}}));
}

TEST_F(TamrelDamage, FlipOfEveryByteHasThePredictedOutcome) {
  const SLayout layout = SLayout::Of(m_small.strPath);
  const auto vecPredicted = PredictFlips(layout, m_vecPristine.size());
  CLogCapture log;  // keeps the hook busy as a host's would be
  for (size_t i = 0; i < m_vecPristine.size(); ++i) {
    ASSERT_TRUE(vecPredicted[i].has_value()) << "no prediction for byte " << i;
    auto vecBytes = m_vecPristine;
    // XOR with 0xFF inverts all eight bits of the byte.
    vecBytes[i] ^= 0xFF;
    Use(vecBytes);
    ASSERT_EQ(ExamineUsed(), *vecPredicted[i]) << "flipped byte " << i;
    ExpectUnchanged(vecBytes);
    // Clearing the capture each round keeps its lines from piling up over thousands of openings.
    log.Clear();
  }
}

TEST_F(TamrelDamage, TruncationAtEveryLengthOpensCorruptOrFails) {
  const SLayout layout = SLayout::Of(m_small.strPath);
  const auto& first = layout.vecSessions[0];
  std::vector<SExpectedBlock> vecFirst;
  for (const auto& b : m_small.vecBlocks)
    if (b.nSession == 0) vecFirst.push_back(b);
  CLogCapture log;
  for (size_t n = 0; n < m_vecPristine.size(); ++n) {
    // The cast gives the iterator offset a signed type; n runs from 0 to one byte short of the
    // whole file.
    const std::vector<uint8_t> vecBytes(m_vecPristine.begin(), m_vecPristine.begin() + static_cast<long>(n));
    Use(vecBytes);
    // Files shorter than the header fail with the header code.
    if (n < FILE_HEADER_SIZE) {
      ASSERT_EQ(ExamineUsed(), (SOutcome{EOutcome::Fails, TAMREL_ERR_FILE_HEADER, {}})) << "length " << n;
    } else {
      const CTamrel tamrel(m_strPath, true);
      // Every longer cut loses the file checksum at the end, so the container opens corrupt.
      ASSERT_TRUE(tamrel.IsCorrupt()) << "length " << n;
      EXPECT_FALSE(tamrel.IsChecksumGood());
      // A session whose directory survived stays readable.
      if (n >= first.nDirectoryEnd) {
        ASSERT_TRUE(BadBlocks(tamrel, vecFirst).empty()) << "length " << n;
      }
      // Below MIN_SIZED_FILE, no end of sessions is known and no ID is found.
      if (n < MIN_SIZED_FILE) {
        EXPECT_EQ(tamrel.GetEndOfSessions(), UNKNOWN_POSITION);
        EXPECT_TRUE(tamrel.FindUniqueIDs(Key()).empty());
      }
    }
    ExpectUnchanged(vecBytes);
    log.Clear();
  }
}

TEST_F(TamrelDamage, BadFileHeaderFailsToOpen) {
  auto vecMagic = m_vecPristine;
  // Byte 9 lies within the header's first ten bytes, and the word at 14 is the reserved word;
  // either change makes the opening fail.
  vecMagic[9] = '2';
  auto vecReserved = m_vecPristine;
  PatchU32(vecReserved, 14, 1);
  for (const auto& vecBytes : {vecMagic, vecReserved}) {
    Use(vecBytes);
    EXPECT_EQ(ExamineUsed(), (SOutcome{EOutcome::Fails, TAMREL_ERR_FILE_HEADER, {}}));
  }
}

TEST_F(TamrelDamage, WrongFileChecksumMarksCorruptButEveryBlockReads) {
  auto vecBytes = m_vecPristine;
  // The last bytes are the file checksum. Flipping its lowest bit marks the container corrupt but
  // leaves every block readable, and the log names both checksums.
  vecBytes.back() ^= 1;
  Use(vecBytes);
  CLogCapture log;
  const CTamrel tamrel(m_strPath, true);
  EXPECT_TRUE(tamrel.IsCorrupt());
  EXPECT_FALSE(tamrel.IsChecksumGood());
  EXPECT_TRUE(BadBlocks(tamrel, m_small.vecBlocks).empty());
  EXPECT_TRUE(log.Contains("CTamrel::CheckChecksum(): Checksum mismatch!   Calculated:  "));
  EXPECT_TRUE(log.Contains("   On disk:     "));
}

TEST_F(TamrelDamage, BlockWithWrongChecksumIsHandedOutWithTheFlagDown) {
  const SLayout layout = SLayout::Of(m_small.strPath);
  const auto& b = layout.vecSessions[0].vecBlocks[2];  // "line data 2", stored plain
  auto vecBytes = m_vecPristine;
  // The first payload byte changes from 'l' to 'L' without resealing. The data reads back changed
  // and the checksum flag goes down, while the container opens clean.
  vecBytes[b.nPosition + BLOCK_HEADER_SIZE] = 'L';
  Use(vecBytes);
  CLogCapture log;
  const CTamrel tamrel(m_strPath, true);
  EXPECT_FALSE(tamrel.IsCorrupt());
  const auto block = tamrel.ReadDataBlock(b.nUniqueID);
  EXPECT_FALSE(block.bChecksumOK);
  EXPECT_EQ(Text(block.binData), "Line data 2");
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0], "CTamrel::CSession::ReadDataBlockDirect(): Checksum mismatch for block starting at " +
                                std::to_string(b.nPosition) + " having type DATABLOCK_ANALYSIS_DATA_DATA");
  EXPECT_EQ(log.Lines()[1].rfind("Read Checksum:    ", 0), 0u);
  // After the 18-character label come sixteen groups of three characters.
  EXPECT_EQ(log.Lines()[1].size(), 18u + 16u * 3u);
  EXPECT_EQ(log.Lines()[2].rfind("Calc'ed Checksum: ", 0), 0u);

  log.Clear();
  uint32_t nPosition = b.nPosition;
  CTamrel::SDataBlock split;
  // This overload, given 4, logs under the "(2)" name and prints the checksum as four eight-digit
  // words, as checked below.
  tamrel.GetSession(0).ReadDataBlockDirect(nPosition, 4, split);
  EXPECT_FALSE(split.bChecksumOK);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].rfind("CTamrel::CSession::ReadDataBlockDirect(2): Checksum mismatch for block starting at ", 0), 0u);
  EXPECT_EQ(log.Lines()[1].size(), 18u + 4u * 9u);  // four " %08x" words
}

TEST_F(TamrelDamage, CompressedBlockThatDoesNotInflateIsHandedOutAsStored) {
  const SLayout layout = SLayout::Of(m_small.strPath);
  const auto& b = layout.vecSessions[0].vecBlocks[2];
  auto vecBytes = m_vecPristine;
  // The block's magic is changed to the compressed one and the block is resealed. Its checksum
  // passes, but its plain payload cannot inflate, so it is handed out as stored.
  PatchU32(vecBytes, b.nPosition, BLOCK_MAGIC_COMPRESSED);
  ResealBlock(vecBytes, b.nPosition);
  Use(vecBytes);
  const CTamrel tamrel(m_strPath, true);
  const auto block = tamrel.ReadDataBlock(b.nUniqueID);
  EXPECT_TRUE(block.bChecksumOK);
  EXPECT_EQ(Text(block.binData), "line data 2");
}

TEST_F(TamrelDamage, LengthsOfAllOnesAreCheckedAgainstTheFile) {
  const SLayout layout = SLayout::Of(m_small.strPath);
  const auto& s0 = layout.vecSessions[0];
  const auto& b = s0.vecBlocks[1];

  auto vecStored = m_vecPristine;  // a block's stored length
  // A stored length of all ones makes both reading paths fail with TAMREL_ERR_BLOCK_DATA, while
  // the container itself opens clean.
  PatchU32(vecStored, b.nPosition + 4, 0xFFFFFFFF);
  Use(vecStored);
  {
    const CTamrel tamrel(m_strPath, true);
    EXPECT_FALSE(tamrel.IsCorrupt());
    EXPECT_EQ(CodeOf([&] { tamrel.ReadDataBlock(b.nUniqueID); }), TAMREL_ERR_BLOCK_DATA);
    uint32_t nPosition = b.nPosition;
    CTamrel::SDataBlock block;
    EXPECT_EQ(CodeOf([&] { tamrel.GetSession(0).ReadDataBlockDirect(nPosition, block); }), TAMREL_ERR_BLOCK_DATA);
  }

  auto vecSpace = m_vecPristine;  // a directory entry's space: one read is not possible, two are
  // This is the second entry's space field: past the directory header, the 12 bytes before the
  // first entry and one raw entry, then 40 bytes into the second entry. The ASSERT confirms the
  // offset by its pristine value.
  const size_t nEntrySpace = s0.nDirectory + BLOCK_HEADER_SIZE + 12 + DIR_RAW_ENTRY_SIZE + 40;
  ASSERT_EQ(GetU32(vecSpace, nEntrySpace), b.nStored + b.nSlack);
  PatchU32(vecSpace, nEntrySpace, 0xFFFFFFFF);
  // Resealing keeps the directory's checksum valid, so only the changed space is seen.
  ResealBlock(vecSpace, s0.nDirectory);
  Use(vecSpace);
  {
    const CTamrel tamrel(m_strPath, true);
    EXPECT_FALSE(tamrel.IsCorrupt());
    // Every block still reads, so a space of all ones does not stop the reading.
    EXPECT_TRUE(BadBlocks(tamrel, m_small.vecBlocks).empty());
  }

  auto vecSession = m_vecPristine;  // a session length
  // A session length of all ones marks the container corrupt and logs the expected -1 against the
  // real length. It leaves one session, whose three blocks still read.
  PatchU32(vecSession, s0.nPosition + 4, 0xFFFFFFFF);
  Use(vecSession);
  CLogCapture log;
  {
    const CTamrel tamrel(m_strPath, true);
    EXPECT_TRUE(tamrel.IsCorrupt());
    EXPECT_TRUE(log.Contains("CTamrel::COldSession::COldSession(): Len wrong! Should be -1 but is: " +
                             std::to_string(s0.nLength) + "!"));
    EXPECT_EQ(tamrel.GetSessionCount(), 1u);
    std::vector<SExpectedBlock> vecFirst(m_small.vecBlocks.begin(), m_small.vecBlocks.begin() + 3);
    EXPECT_TRUE(BadBlocks(tamrel, vecFirst).empty());
  }
  ExpectUnchanged(vecSession);
}

TEST_F(TamrelDamage, DirectoryCountBeyondItsPayloadIsNotBelieved) {
  const SLayout layout = SLayout::Of(m_small.strPath);
  // Count word: after magic and version (3.0), after magic, version and "CArray" magic (2.1).
  const size_t arrCountAt[] = {layout.vecSessions[0].nDirectory + BLOCK_HEADER_SIZE + 8u,
                               layout.vecSessions[1].nDirectory + BLOCK_HEADER_SIZE + 12u};
  for (size_t nSession = 0; nSession < 2; ++nSession) {
    SCOPED_TRACE(nSession);
    auto vecBytes = m_vecPristine;
    // A count of 0x7FFFFFFF passes the resealed checksum but exceeds the payload, so the directory
    // is rejected and the session's contents are rebuilt by scanning.
    PatchU32(vecBytes, arrCountAt[nSession], 0x7FFFFFFF);
    ResealBlock(vecBytes, layout.vecSessions[nSession].nDirectory);
    Use(vecBytes);
    CLogCapture log;
    const CTamrel tamrel(m_strPath, true);
    EXPECT_TRUE(tamrel.IsCorrupt());
    EXPECT_TRUE(log.Contains("has bad directory data! I'm trying to rebuild the list of contents."));
    EXPECT_TRUE(log.Contains("This thing is corrupted!  Have you killed the DataManager?!? Session length is " +
                             std::to_string(layout.vecSessions[nSession].nLength) + "."));
    // The blocks the scan found before the directory stay readable.
    EXPECT_TRUE(BadBlocks(tamrel, m_small.vecBlocks).empty());
  }
}

TEST_F(TamrelDamage, EntryPointingPastTheEndFailsOnlyItsBlock) {
  const SLayout layout = SLayout::Of(m_small.strPath);
  const auto& s0 = layout.vecSessions[0];
  auto vecBytes = m_vecPristine;
  // The first entry's position, 4 bytes into the entry, is moved near the top of the 32-bit range,
  // far past the file's end.
  const size_t nPositionField = s0.nDirectory + BLOCK_HEADER_SIZE + 12 + 4;  // first entry's position
  PatchU32(vecBytes, nPositionField, 0xFFFFFF00);
  ResealBlock(vecBytes, s0.nDirectory);
  Use(vecBytes);
  // Only that block fails, with a header error, and the container opens clean.
  EXPECT_EQ(ExamineUsed(), (SOutcome{EOutcome::BadBlock, 0, {s0.vecBlocks[0].nUniqueID}}));
  const CTamrel tamrel(m_strPath, true);
  EXPECT_EQ(CodeOf([&] { tamrel.ReadDataBlock(s0.vecBlocks[0].nUniqueID); }), TAMREL_ERR_BLOCK_HEADER);
}

TEST_F(TamrelDamage, HeaderIDDifferentFromTheDirectoryIsRefused) {
  const SLayout layout = SLayout::Of(m_small.strPath);
  const auto& b = layout.vecSessions[0].vecBlocks[0];
  auto vecBytes = m_vecPristine;
  // The unique ID word at offset 16 of the block header is set to 77 and the block is resealed.
  // The header is consistent in itself but disagrees with the directory.
  PatchU32(vecBytes, b.nPosition + 16, 77);
  ResealBlock(vecBytes, b.nPosition);
  Use(vecBytes);
  CLogCapture log;
  const CTamrel tamrel(m_strPath, true);
  EXPECT_EQ(CodeOf([&] { tamrel.ReadDataBlock(b.nUniqueID); }), TAMREL_ERR_BLOCK_HEADER);
  // FindSession checks the same ID and refuses as well.
  EXPECT_EQ(CodeOf([&] { tamrel.FindSession(b.nUniqueID); }), TAMREL_ERR_BLOCK_HEADER);
  EXPECT_TRUE(log.Contains("CTamrel::CSession::FindID: Read header's id mismatches what the directory says!"));
}

TEST_F(TamrelDamage, SessionOfLengthZeroEndsTheReading) {
  const SLayout layout = SLayout::Of(m_small.strPath);
  auto vecBytes = m_vecPristine;
  // The second session's length word is set to 0, so reading stops there and keeps the first
  // session only.
  PatchU32(vecBytes, layout.vecSessions[1].nPosition + 4, 0);
  Use(vecBytes);
  CLogCapture log;
  const CTamrel tamrel(m_strPath, true);
  EXPECT_TRUE(tamrel.IsCorrupt());
  EXPECT_EQ(tamrel.GetSessionCount(), 1u);
  EXPECT_TRUE(log.Contains("CTamrel::ReadSessions(): Session has length 0!"));
}

TEST_F(TamrelDamage, OpensFileWithInterruptedLastSession) {
  std::vector<SExpectedBlock> vecBlocks;
  uint32_t nSessionAt = 0;
  // InterruptedContainer returns the file's bytes, the blocks it wrote and where the interrupted
  // second session begins.
  const auto vecBytes = InterruptedContainer(m_dir / "interrupted.zel", vecBlocks, nSessionAt);
  Use(vecBytes);
  CLogCapture log;
  {
    const CTamrel tamrel(m_strPath, true);
    EXPECT_TRUE(tamrel.IsCorrupt());  // nothing after the last block can be the file checksum
    // The second session has no directory, so it is rebuilt by scanning.
    EXPECT_TRUE(tamrel.HasDamagedSession());
    ASSERT_EQ(tamrel.GetSessionCount(), 2u);
    EXPECT_TRUE(tamrel.GetSession(1).IsDamaged());
    // The rebuilt session runs from its start to the end of the file.
    EXPECT_EQ(tamrel.GetSession(1).GetLength(), vecBytes.size() - nSessionAt);
    EXPECT_TRUE(BadBlocks(tamrel, vecBlocks).empty());
    EXPECT_EQ(tamrel.FindUniqueIDs(Key::ForType(DATABLOCK_DS_ANALYSIS_DATA)).size(), 2u);
    EXPECT_TRUE(log.Contains("Session @" + std::to_string(nSessionAt) + " in file " + m_strPath +
                             " has directory_offset==0!"));
  }
  ExpectUnchanged(vecBytes);
  // Only a writable opening repairs it, and then every block stays.
  {
    // Only EAccess::Writable repairs the file; the read-only opening above left the bytes
    // unchanged.
    CTamrel tamrel(m_strPath, true, CTamrel::EAccess::Writable);
    EXPECT_TRUE(tamrel.IsRepaired());
    EXPECT_FALSE(tamrel.IsCorrupt());
    EXPECT_TRUE(BadBlocks(tamrel, vecBlocks).empty());
  }
  // After the repair, a read-only opening finds neither corruption nor a damaged session.
  const CTamrel repaired(m_strPath, true);
  EXPECT_FALSE(repaired.IsCorrupt());
  EXPECT_FALSE(repaired.HasDamagedSession());
  EXPECT_TRUE(BadBlocks(repaired, vecBlocks).empty());
}

TEST_F(TamrelDamage, InterruptedSessionWithADamagedBlockLeavesTheScannedBlocks) {
  std::vector<SExpectedBlock> vecBlocks;
  uint32_t nSessionAt = 0;
  auto vecBytes = InterruptedContainer(m_dir / "interrupted.zel", vecBlocks, nSessionAt);
  // Damage the last block's payload: the scan stops there, the container is corrupt and read-only.
  vecBytes[vecBytes.size() - CHECKSUM_SIZE - 1] ^= 0xFF;
  Use(vecBytes);
  CLogCapture log;
  const CTamrel tamrel(m_strPath, true);
  EXPECT_TRUE(tamrel.IsCorrupt());
  EXPECT_TRUE(tamrel.IsReadOnly());
  EXPECT_FALSE(tamrel.HasDamagedSession());
  // Only the damaged last block fails, and no rebuilt session is reported.
  EXPECT_EQ(BadBlocks(tamrel, vecBlocks), std::set<uint32_t>{vecBlocks[2].nUniqueID});
  EXPECT_TRUE(log.Contains("the tamrel in " + m_strPath + " is corrupted!"));
}

// A writer that stopped while writing a block leaves the file ending inside it: the blocks before
// it are whole and stay readable, and the session ends where the cut block begins. Nothing is
// written: the file stays as the writer left it.
TEST_F(TamrelDamage, InterruptedSessionEndingInsideABlockKeepsTheBlocksBeforeIt) {
  // A whole block is its frame plus the 15 characters of "second spectrum", the payload of the
  // block that ends the interrupted container.
  constexpr size_t LAST_BLOCK_SIZE = BLOCK_FRAME_SIZE + std::string("second spectrum").size();
  struct SCase {
    const char* szName;
    size_t nCut;
  };
  // Cutting 5 bytes ends inside the block's trailing checksum. Cutting CHECKSUM_SIZE + 4 removes
  // the last 4 payload bytes. Cutting all but 10 bytes leaves only part of its header.
  const SCase arrCases[] = {
      {"in its checksum", 5},
      {"in its payload", CHECKSUM_SIZE + 4},
      {"in its header", LAST_BLOCK_SIZE - 10},
  };
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    std::vector<SExpectedBlock> vecBlocks;
    uint32_t nSessionAt = 0;
    auto vecBytes = InterruptedContainer(m_dir / "interrupted.zel", vecBlocks, nSessionAt);
    // Taken before resizing, this is where the cut block begins and where the session is expected
    // to end.
    const size_t nLastAt = vecBytes.size() - LAST_BLOCK_SIZE;
    vecBytes.resize(vecBytes.size() - c.nCut);
    Use(vecBytes);
    {
      const CTamrel tamrel(m_strPath, true);
      ASSERT_EQ(tamrel.GetSessionCount(), 2u);
      EXPECT_TRUE(tamrel.GetSession(1).IsUnfinished());
      EXPECT_EQ(tamrel.GetSession(1).GetLength(), nLastAt - nSessionAt);
      // The cut block, vecBlocks[2], is the only one that fails.
      EXPECT_EQ(BadBlocks(tamrel, vecBlocks), std::set<uint32_t>{vecBlocks[2].nUniqueID});
    }
    ExpectUnchanged(vecBytes);
  }
}

TEST_F(TamrelDamage, SlackOfAllOnesInAScannedBlockEndsTheScan) {
  std::vector<SExpectedBlock> vecBlocks;
  uint32_t nSessionAt = 0;
  auto vecBytes = InterruptedContainer(m_dir / "interrupted.zel", vecBlocks, nSessionAt);
  const size_t nFirstBlock = nSessionAt + SESSION_HEADER_SIZE;
  // The slack word at offset 8 of the first scanned block's header is set to all ones, and the
  // block is resealed so its checksum passes.
  PatchU32(vecBytes, nFirstBlock + 8, 0xFFFFFFFF);
  ResealBlock(vecBytes, nFirstBlock);
  Use(vecBytes);
  const CTamrel tamrel(m_strPath, true);
  // The scan ends at that block, so the container is corrupt and no rebuilt session is kept, yet
  // the two blocks checked still read.
  EXPECT_TRUE(tamrel.IsCorrupt());
  EXPECT_FALSE(tamrel.HasDamagedSession());
  EXPECT_TRUE(BadBlocks(tamrel, {vecBlocks[0], vecBlocks[1]}).empty());
}

TEST_F(TamrelDamage, SecondDamagedSessionStopsTheReading) {
  std::vector<SExpectedBlock> vecFirst;
  // The helper writes its files in the temporary directory and returns the bytes, which Use copies
  // to the file under test.
  Use(TwoInterruptedSessions(m_dir.Path().string(), vecFirst));
  CLogCapture log;
  const CTamrel tamrel(m_strPath, true);
  EXPECT_TRUE(tamrel.IsCorrupt());
  EXPECT_TRUE(log.Contains("tamrel in " + m_strPath + " contains more than one damaged sessions!"));
  // Reading stops at the second damaged session, keeping the first session and the first damaged
  // one.
  ASSERT_EQ(tamrel.GetSessionCount(), 2u);
  EXPECT_TRUE(tamrel.GetSession(1).IsDamaged());
  EXPECT_TRUE(BadBlocks(tamrel, vecFirst).empty());
}

TEST_F(TamrelDamage, HeaderOnlyFileOpensCorruptWithNothingInIt) {
  // Both lengths keep the file header but open with no session at all.
  for (size_t n : {size_t{18}, size_t{33}}) {
    std::vector<uint8_t> vecBytes(m_vecPristine.begin(), m_vecPristine.begin() + static_cast<long>(n));
    Use(vecBytes);
    const CTamrel tamrel(m_strPath, true);
    EXPECT_TRUE(tamrel.IsCorrupt());
    EXPECT_EQ(tamrel.GetEndOfSessions(), UNKNOWN_POSITION);
    EXPECT_EQ(tamrel.GetSessionCount(), 0u);
    // With no session, any ID is unknown.
    EXPECT_EQ(CodeOf([&] { tamrel.ReadDataBlock(1); }), TAMREL_ERR_NOT_FOUND);
  }
}

}  // namespace
}  // namespace Tamrel::TEST
