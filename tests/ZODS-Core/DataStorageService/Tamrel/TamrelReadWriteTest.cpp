// Containers written by our writer read back block for block; searches, unique lookups, split
// reads, rewriting in place and the refusal to write through a reading container.

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "ZODS-Core/DataStorageService/Tamrel/SessionIndex.h"
#include "ZODS-Core/DataStorageService/Tamrel/WriteSession.h"
#include "tests/ZODS-Core/DataStorageService/Tamrel/TamrelTestSupport.h"

namespace Tamrel::TEST {
namespace {

using Key = CTamrel::CSearchOptions;

// Known types print their catalogue name; any other value, negative ones included, prints as
// "UNKNOWN (n)" with n in decimal, so 0x136 appears as 310.
TEST(TamrelReadWrite, TypeNamesComeFromTheCatalogue) {
  EXPECT_EQ(DataBlockTypeName(DATABLOCK_NONE), "DATABLOCK_NONE");
  EXPECT_EQ(DataBlockTypeName(0x13D), "DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION");
  EXPECT_EQ(DataBlockTypeName(0x136), "UNKNOWN (310)");
  EXPECT_EQ(DataBlockTypeName(-2), "UNKNOWN (-2)");
}

// A fresh container holds only the file header and its checksum, no session and no block; its ID
// counter still starts at FIRST_UNIQUE_ID.
TEST(TamrelReadWrite, NewContainerOpensCleanAndEmpty) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "analysis.zel";
  // Close is called before the size check so that the header and checksum are on disk when the
  // file is measured.
  CTamrel::CreateNew(strPath)->Close();
  EXPECT_EQ(std::filesystem::file_size(strPath), FILE_HEADER_SIZE + CHECKSUM_SIZE);

  CTamrel tamrel(strPath, true);
  EXPECT_FALSE(tamrel.IsCorrupt());
  EXPECT_TRUE(tamrel.IsChecksumGood());
  EXPECT_EQ(tamrel.GetSessionCount(), 0u);
  EXPECT_EQ(tamrel.PeekNextUniqueID(), FIRST_UNIQUE_ID);
  // With nothing stored, an unsuccessful search with the throw flag false answers 0 instead of
  // throwing.
  EXPECT_EQ(tamrel.FindUniqueID(Key(), false), 0u);
}

TEST(TamrelReadWrite, BlocksReadBackAsWritten) {
  ZENIT::TEST::CTempDir dir;
  const SSmallContainer small = WriteSmallContainer(dir / "analysis.zel");
  // The capture starts before the open, so any message logged while the sessions are read or
  // blocks are checked counts; the test expects none.
  CLogCapture log;
  CTamrel tamrel(small.strPath, true);
  ASSERT_FALSE(tamrel.IsCorrupt());
  EXPECT_TRUE(tamrel.IsChecksumGood());
  ASSERT_EQ(tamrel.GetSessionCount(), 2u);
  // The small container's two sessions carry directories of different versions, so this test reads
  // both directory forms.
  EXPECT_EQ(tamrel.GetSession(0).GetDirectory().GetVersion().AsLong(), 0x30000u);
  EXPECT_EQ(tamrel.GetSession(1).GetDirectory().GetVersion().AsLong(), 0x20001u);

  for (const SExpectedBlock& expected : small.vecBlocks) {
    SCOPED_TRACE(expected.strPayload);
    const CTamrel::SDataBlock block = tamrel.ReadDataBlock(expected.nUniqueID);
    EXPECT_TRUE(block.bChecksumOK);
    EXPECT_EQ(block.nType, expected.nType);
    EXPECT_EQ(block.nUniqueID, expected.nUniqueID);
    EXPECT_EQ(block.arrOptions, expected.arrOptions);
    EXPECT_EQ(Text(block.binData), expected.strPayload);
    // Comparing addresses checks that the lookup by ID returns the very session object held at the
    // expected index, not an equal copy.
    EXPECT_EQ(&tamrel.FindSession(expected.nUniqueID), &tamrel.GetSession(expected.nSession));
  }
  // Five blocks and two directories drew IDs 1 to 7 from the header.
  EXPECT_EQ(tamrel.PeekNextUniqueID(), 8u);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(TamrelReadWrite, DirectoryBlockIsReadableByItsOwnID) {
  ZENIT::TEST::CTempDir dir;
  const SSmallContainer small = WriteSmallContainer(dir / "analysis.zel");
  CTamrel tamrel(small.strPath, true);
  const auto& directory = tamrel.GetSession(0).GetDirectory();
  // A directory is stored as a block of its own, so its ID can be read like any data block.
  const CTamrel::SDataBlock block = tamrel.ReadDataBlock(directory.GetOwnID());
  EXPECT_EQ(block.nType, DATABLOCK_CONTENTS);
  EXPECT_EQ(block.nAttributes, ATTR_DIRECTORY);
  EXPECT_TRUE(block.bChecksumOK);
  // The reserve for later rewrites is part of the payload.
  EXPECT_EQ(block.binData.GetSize(), directory.GetPlannedSize());
  // Session 0 has three entries after a 12-byte part, followed by the small reserve that lets
  // later rewrites grow the directory without moving anything.
  EXPECT_EQ(directory.GetPlannedSize(), 12 + 3 * DIR_RAW_ENTRY_SIZE + DIRECTORY_SMALL_RESERVE);
}

// Writes three blocks in one session under the given directory version and closes the container
// when pTamrel leaves the inner scope, then reopens it for reading and returns session 0's
// entries.
std::vector<CTamrel::CDirectory::DirEntry> EntriesWrittenWith(const std::string& strPath,
                                                             uint16_t nMajor, uint16_t nMinor) {
  {
    auto pTamrel = CTamrel::CreateNew(strPath);
    pTamrel->SetNewDirectoryVersion({nMajor, nMinor});
    // The options mix a negative value, an absent fourth value and the largest int32, so both
    // directory forms must encode all of these.
    pTamrel->AppendDataBlock(DATABLOCK_DS_METHOD, 0, {1, 2, -5, OptionalLong(), 0x7FFFFFFF}, Bytes("m"));
    pTamrel->AppendDataBlock(DATABLOCK_COMMENT, ATTR_REMOVED, {}, Bytes("c"), 3);
    pTamrel->AppendDataBlock(DATABLOCK_DS_SAMPLE, 0, {OptionalLong(), 4, OptionalLong(), 6, OptionalLong()}, Bytes("s"));
  }
  CTamrel tamrel(strPath, true);
  EXPECT_FALSE(tamrel.IsCorrupt());
  return tamrel.GetSession(0).GetDirectory().GetEntries();
}

TEST(TamrelReadWrite, DirectoriesOfVersion21And30HoldTheSameEntries) {
  ZENIT::TEST::CTempDir dir;
  const auto vecNew = EntriesWrittenWith(dir / "v30.zel", DIRECTORY_V30_MAJOR, DIRECTORY_V30_MINOR);
  const auto vecOld = EntriesWrittenWith(dir / "v21.zel", DIRECTORY_V21_MAJOR, DIRECTORY_V21_MINOR);
  ASSERT_EQ(vecNew.size(), 3u);
  ASSERT_EQ(vecOld.size(), vecNew.size());
  for (size_t i = 0; i < vecNew.size(); ++i) {
    EXPECT_EQ(vecOld[i].m_nType, vecNew[i].m_nType);
    EXPECT_EQ(vecOld[i].m_nPosition, vecNew[i].m_nPosition);
    EXPECT_EQ(vecOld[i].m_nUniqueID, vecNew[i].m_nUniqueID);
    EXPECT_EQ(vecOld[i].m_nAttributes, vecNew[i].m_nAttributes);
    EXPECT_EQ(vecOld[i].m_nOptionFlags, vecNew[i].m_nOptionFlags);
    EXPECT_EQ(vecOld[i].m_arrOptions, vecNew[i].m_arrOptions);
    EXPECT_EQ(vecOld[i].m_nSpace, vecNew[i].m_nSpace);
  }
  // Only the fourth option (index 3) is absent, so the flags hold OPTION_ABSENT_BIT shifted left
  // by that index.
  EXPECT_EQ(vecNew[0].m_nOptionFlags, OPTION_ABSENT_BIT << 3);
  EXPECT_EQ(vecNew[1].m_nSpace, 1u + 3u);
}

// Each payload is written with or without the request to deflate, and the magic word at the start
// of the block shows whether it was stored deflated or plain.
TEST(TamrelReadWrite, DeflatesOnlyWhenThatIsNotLarger) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "analysis.zel";
  // The fixed seed gives the same 64 noise bytes on every run; deflating them comes out larger, so
  // they must stay plain even though compression was asked for.
  std::mt19937 random(7);
  std::string strNoise(64, '\0');
  for (char& c : strNoise) c = static_cast<char>(random());
  const std::string strRepetitive(4000, 'x');
  struct SCase {
    std::string strPayload;
    bool bCompress;
    uint32_t nExpectedMagic;
  };
  const std::vector<SCase> vecCases = {
      {strRepetitive, true, BLOCK_MAGIC_COMPRESSED},
      {strNoise, true, BLOCK_MAGIC_PLAIN},
      {strRepetitive, false, BLOCK_MAGIC_PLAIN},
      {"", true, BLOCK_MAGIC_PLAIN},
  };
  std::vector<uint32_t> vecIDs;
  {
    // The container is closed when pTamrel leaves this scope, before the file is reopened and read
    // as bytes.
    auto pTamrel = CTamrel::CreateNew(strPath);
    for (const SCase& c : vecCases)
      vecIDs.push_back(pTamrel->AppendDataBlock(DATABLOCK_MISC, 0, {}, Bytes(c.strPayload), 0, c.bCompress));
  }
  CTamrel tamrel(strPath, true);
  const auto vecBytes = ReadFileBytes(strPath);
  for (size_t i = 0; i < vecCases.size(); ++i) {
    SCOPED_TRACE(i);
    const auto* pEntry = tamrel.GetSession(0).GetDirectory().FindEntry(vecIDs[i]);
    ASSERT_NE(pEntry, nullptr);
    // A block begins with its 32-bit magic word, read here straight from the file at the position
    // the directory entry gives.
    EXPECT_EQ(GetU32(vecBytes, pEntry->m_nPosition), vecCases[i].nExpectedMagic);
    const auto block = tamrel.ReadDataBlock(vecIDs[i]);
    EXPECT_TRUE(block.bChecksumOK);
    EXPECT_EQ(Text(block.binData), vecCases[i].strPayload);
  }
}

// A container whose blocks differ in type, option presence, values and the removed bit.
class TamrelSearch : public ::testing::Test {
protected:
  // Builds two sessions: CloseWriteSession after item-2 puts item-3, item-gone and method into a
  // second one; each payload is the block's name, and the file is then reopened for reading.
  void SetUp() override {
    m_strPath = m_dir / "analysis.zel";
    auto pTamrel = CTamrel::CreateNew(m_strPath);
    // Records each block's ID under its name so searches can be compared by name.
    const auto Add = [&](const char* pszName, int32_t nType, const Options& arrOptions, uint32_t nAttributes = 0) {
      m_mapIDs[pszName] = pTamrel->AppendDataBlock(nType, nAttributes, arrOptions, Bytes(pszName));
    };
    Add("user-a", DATABLOCK_DS_LS_USER, {});
    Add("user-b", DATABLOCK_DS_LS_USER, {1, OptionalLong(), OptionalLong(), OptionalLong(), OptionalLong()});
    Add("item-1", DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, 1, 2000, 81});
    Add("item-2", DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, 2, 2000, 81});
    pTamrel->CloseWriteSession();
    Add("item-3", DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, OptionalLong(), 2000, 81});
    Add("item-gone", DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, 4, 2000, 81}, ATTR_REMOVED);
    Add("method", DATABLOCK_DS_METHOD, {3, 4, 5, 6, OptionalLong()});
    pTamrel->Close();
    m_pTamrel = std::make_unique<CTamrel>(m_strPath, true);
  }

  // Maps each found ID back to its name by scanning the whole map; the set ignores order and drops
  // duplicates.
  std::set<std::string> Found(const Key& key) const {
    std::set<std::string> setNames;
    for (uint32_t nID : m_pTamrel->FindUniqueIDs(key))
      for (const auto& [strName, nKnownID] : m_mapIDs)
        if (nKnownID == nID) setNames.insert(strName);
    return setNames;
  }

  ZENIT::TEST::CTempDir m_dir;
  std::string m_strPath;
  std::map<std::string, uint32_t> m_mapIDs;
  std::unique_ptr<CTamrel> m_pTamrel;
};

// Takes the key by value and returns the copy with removed blocks included.
Key WithRemoved(Key key) {
  key.m_bIncludeRemoved = true;
  return key;
}

// Takes the key by value and returns the copy with its type switched off, so only the options
// decide.
Key WithoutType(Key key) {
  key.m_bTypeGiven = false;
  return key;
}

// The rules: no options means any options; an empty option list means every option absent; a
// wildcard matches a present value only; an absent search value matches only an absent one;
// removed blocks are left out unless asked for.
TEST_F(TamrelSearch, FindsBlocksByTypeAndOptionRules) {
  const OptionalLong any = OptionalLong::Wildcard();
  const OptionalLong none;
  struct SCase {
    const char* pszWhat;
    Key key;
    std::set<std::string> setExpected;
  };
  // For example, user-b has option 0 set to 1, so the all-absent key finds only user-a, and
  // method's absent fifth option fails the last wildcard.
  const std::vector<SCase> vecCases = {
      {"no type, no options: every block not removed", Key(),
       {"user-a", "user-b", "item-1", "item-2", "item-3", "method"}},
      {"removed ones on request", WithRemoved(Key::ForType(DATABLOCK_ANALYSIS_DATA_DATA)),
       {"item-1", "item-2", "item-3", "item-gone"}},
      {"type only", Key::ForType(DATABLOCK_DS_LS_USER), {"user-a", "user-b"}},
      {"all options absent matches only all-absent entries", Key(DATABLOCK_DS_LS_USER, {}), {"user-a"}},
      {"exact key", Key(DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, 2, 2000, 81}), {"item-2"}},
      {"exact key of a removed block", Key(DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, 4, 2000, 81}), {}},
      {"exact key without a block", Key(DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, 9, 2000, 81}), {}},
      {"wildcard matches present values only", Key(DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, any, 2000, 81}),
       {"item-1", "item-2"}},
      {"absent search value matches an absent entry value",
       Key(DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, none, 2000, 81}), {"item-3"}},
      {"wildcards with an absent option", Key(DATABLOCK_DS_METHOD, {3, 4, any, any, none}), {"method"}},
      {"present search value against an absent entry value", Key(DATABLOCK_DS_METHOD, {3, 4, any, any, any}), {}},
      {"options without a type", WithoutType(Key(0, {7, 0, any, 2000, 81})), {"item-1", "item-2"}},
      {"all wildcards", Key(DATABLOCK_ANALYSIS_DATA_DATA, {any, any, any, any, any}), {"item-1", "item-2"}},
  };
  for (const SCase& c : vecCases) EXPECT_EQ(Found(c.key), c.setExpected) << c.pszWhat;
}

// The throw flag only governs the no-match case (exception or 0); more than one match throws
// TAMREL_ERR_NOT_UNIQUE either way.
TEST_F(TamrelSearch, FindUniqueIDWantsExactlyOne) {
  EXPECT_EQ(m_pTamrel->FindUniqueID(Key(DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, 1, 2000, 81}), true), m_mapIDs["item-1"]);
  // The wildcard makes this key inexact, so it is answered by a search, which still finds only
  // method.
  EXPECT_EQ(m_pTamrel->FindUniqueID(Key(DATABLOCK_DS_METHOD, {3, 4, OptionalLong::Wildcard(), 6, OptionalLong()}), true),
            m_mapIDs["method"]);
  // The exact map answers for removed blocks too.
  EXPECT_EQ(m_pTamrel->FindUniqueID(Key(DATABLOCK_ANALYSIS_DATA_DATA, {7, 0, 4, 2000, 81}), true), m_mapIDs["item-gone"]);

  EXPECT_EQ(CodeOf([&] { m_pTamrel->FindUniqueID(Key::ForType(DATABLOCK_DS_SAMPLE), true); }), TAMREL_ERR_NOT_FOUND);
  EXPECT_EQ(m_pTamrel->FindUniqueID(Key::ForType(DATABLOCK_DS_SAMPLE), false), 0u);
  EXPECT_EQ(CodeOf([&] { m_pTamrel->FindUniqueID(Key(DATABLOCK_DS_SAMPLE, {1, 2, 3, 4, 5}), true); }),
            TAMREL_ERR_NOT_FOUND);
  EXPECT_EQ(CodeOf([&] { m_pTamrel->FindUniqueID(Key::ForType(DATABLOCK_DS_LS_USER), true); }), TAMREL_ERR_NOT_UNIQUE);
  EXPECT_EQ(CodeOf([&] { m_pTamrel->FindUniqueID(Key::ForType(DATABLOCK_DS_LS_USER), false); }), TAMREL_ERR_NOT_UNIQUE);

  // Reading by a key that is not exact finds the one block as above.
  CTamrel::SDataBlock block;
  // The key-based read returns false when nothing matches, fills block when exactly one does, and
  // throws when several do.
  EXPECT_TRUE(m_pTamrel->ReadDataBlock(Key(DATABLOCK_DS_METHOD, {3, 4, OptionalLong::Wildcard(), 6, OptionalLong()}), block));
  EXPECT_EQ(block.nUniqueID, m_mapIDs["method"]);
  EXPECT_FALSE(m_pTamrel->ReadDataBlock(Key::ForType(DATABLOCK_DS_SAMPLE), block));
  EXPECT_EQ(CodeOf([&] { m_pTamrel->ReadDataBlock(Key::ForType(DATABLOCK_DS_LS_USER), block); }), TAMREL_ERR_NOT_UNIQUE);
}

// FindFirst and FindNext walk one session's directory, yielding a nonzero handle for each match
// together with its position and ID; 0 ends the walk.
TEST_F(TamrelSearch, FindFirstAndNextWalkOneSessionInOrder) {
  const CTamrel::CSession& session = m_pTamrel->GetSession(0);
  const Key key = Key::ForType(DATABLOCK_ANALYSIS_DATA_DATA);
  uint32_t nPosition = 0;
  uint32_t nID = 0;
  std::vector<uint32_t> vecIDs;
  for (uint32_t h = session.FindFirst(key, nPosition, nID); h != 0; h = session.FindNext(key, h, nPosition, nID)) {
    vecIDs.push_back(nID);
    EXPECT_EQ(nPosition, session.GetDirectory().FindEntry(nID)->m_nPosition);
  }
  // Only item-1 and item-2 were written before CloseWriteSession, so session 0 yields just these
  // two in writing order.
  EXPECT_EQ(vecIDs, (std::vector<uint32_t>{m_mapIDs["item-1"], m_mapIDs["item-2"]}));
}

TEST_F(TamrelSearch, UnknownIDIsNotFound) {
  // Neither the block read nor the session lookup falls back to a default: an ID no session holds
  // throws.
  EXPECT_EQ(CodeOf([&] { m_pTamrel->ReadDataBlock(999); }), TAMREL_ERR_NOT_FOUND);
  EXPECT_EQ(CodeOf([&] { m_pTamrel->FindSession(999); }), TAMREL_ERR_NOT_FOUND);
}

// Reading a block directly with a split length puts that many leading payload bytes in binData and
// the rest in binRest, and moves the position past the block.
TEST(TamrelReadWrite, SplitReadHandsOutBothParts) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "analysis.zel";
  uint32_t nID = 0;
  {
    auto pTamrel = CTamrel::CreateNew(strPath);
    nID = pTamrel->AppendDataBlock(DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION, 0, {}, Bytes("COUNrest of it" + std::string(500, 'r')));
  }
  CTamrel tamrel(strPath, true);
  const auto* pEntry = tamrel.GetSession(0).GetDirectory().FindEntry(nID);
  uint32_t nPosition = pEntry->m_nPosition;
  CTamrel::SDataBlock block;
  tamrel.GetSession(0).ReadDataBlockDirect(nPosition, 4, block);
  EXPECT_EQ(Text(block.binData), "COUN");
  EXPECT_EQ(Text(block.binRest), "rest of it" + std::string(500, 'r'));
  // The position moves past the block frame and the entry's whole space, slack included, so it
  // lands where the next block would start.
  EXPECT_EQ(nPosition, pEntry->m_nPosition + BLOCK_FRAME_SIZE + pEntry->m_nSpace);

  // The position is reset because the first read advanced it.
  nPosition = pEntry->m_nPosition;
  // The payload is 4 + 10 + 500 = 514 bytes, so a split after 515 lies beyond it and is refused.
  EXPECT_EQ(CodeOf([&] { tamrel.GetSession(0).ReadDataBlockDirect(nPosition, 515, block); }), TAMREL_ERR_SPLIT);
}

// The rewrite keeps the block's place and room but replaces its type, ID, options and payload; the
// old ID and old key must then find nothing.
TEST(TamrelReadWrite, RewritesBlockInPlaceUnderNewIDAndKeepsFileValid) {
  ZENIT::TEST::CTempDir dir;
  const SSmallContainer small = WriteSmallContainer(dir / "analysis.zel");
  const SExpectedBlock& rewritable = small.vecBlocks[1];  // 300 bytes, rewritable
  const Options arrNew = {1, 2, 3, OptionalLong(), OptionalLong()};
  uint32_t nNewID = 0;
  uint32_t nRoom = 0;  // the deflated payload and its slack
  {
    CTamrel tamrel(small.strPath, true, CTamrel::EAccess::Writable);
    nRoom = tamrel.GetSession(0).GetDirectory().FindEntry(rewritable.nUniqueID)->m_nSpace;
    // The new ID is drawn from the writable container first and then handed to the rewrite.
    nNewID = tamrel.GetNextUniqueID();
    tamrel.RewriteDataBlock(rewritable.nUniqueID, DATABLOCK_SCRATCH, nNewID, ATTR_REWRITABLE, arrNew, Bytes("short"));
    tamrel.Close();
  }
  CTamrel tamrel(small.strPath, true);
  EXPECT_FALSE(tamrel.IsCorrupt());
  EXPECT_TRUE(tamrel.IsChecksumGood());
  EXPECT_EQ(CodeOf([&] { tamrel.ReadDataBlock(rewritable.nUniqueID); }), TAMREL_ERR_NOT_FOUND);
  const auto block = tamrel.ReadDataBlock(nNewID);
  EXPECT_TRUE(block.bChecksumOK);
  EXPECT_EQ(block.nType, DATABLOCK_SCRATCH);
  EXPECT_EQ(block.arrOptions, arrNew);
  EXPECT_EQ(Text(block.binData), "short");
  // The room stays as it was: the shorter payload leaves the remainder as slack.
  EXPECT_EQ(block.nSpace, nRoom);  // what the new payload leaves became slack
  EXPECT_EQ(tamrel.FindUniqueIDs(Key::ForType(DATABLOCK_SCRATCH)), std::vector<uint32_t>{nNewID});
  EXPECT_EQ(tamrel.FindUniqueID(Key(DATABLOCK_SCRATCH, arrNew), true), nNewID);
  EXPECT_EQ(tamrel.FindUniqueID(Key(DATABLOCK_ANALYSIS_DATA_DATA, rewritable.arrOptions), false), 0u);
  // Only the third small block still has the old type, since the rewritten one now has
  // DATABLOCK_SCRATCH.
  EXPECT_EQ(tamrel.FindUniqueIDs(Key::ForType(DATABLOCK_ANALYSIS_DATA_DATA)),
            std::vector<uint32_t>{small.vecBlocks[2].nUniqueID});
}

// A file written live has a session every few spectra; lookups go through an index of the
// sessions, which must answer as a search through them in file order does.
TEST(TamrelReadWrite, ManySessionsFindEveryBlockAsASearchInFileOrderDoes) {
  ZENIT::TEST::CTempDir dir;
  const SSmallContainer small = WriteSmallContainer(dir / "analysis.zel");
  constexpr int SESSIONS = 12;
  const Options arrShared = {7, OptionalLong(), OptionalLong(), OptionalLong(), OptionalLong()};
  std::vector<uint32_t> vecIDs;  // session i's block with options {100 + i}
  uint32_t nFirstShared = 0;     // the key two sessions hold: the earlier one answers
  uint32_t nRewritable = 0;
  // Each pass opens a fresh writer and lets it close at the end of the loop body, so every pass
  // adds one session.
  for (int i = 0; i < SESSIONS; ++i) {
    CTamrel writer(small.strPath, true, CTamrel::EAccess::Writable);
    vecIDs.push_back(writer.AppendDataBlock(DATABLOCK_MISC, 0, {100 + i}, Bytes("session " + std::to_string(i))));
    if (i == 3 || i == 9) {
      // Sessions 3 and 9 both hold a block with the same key; the search must answer with the
      // earlier session's block.
      const uint32_t nShared = writer.AppendDataBlock(DATABLOCK_COMMENT, 0, arrShared, Bytes("shared"));
      if (i == 3) nFirstShared = nShared;
    }
    // The last argument leaves 32 spare bytes so the later rewrite of this block has room.
    if (i == 5) nRewritable = writer.AppendDataBlock(DATABLOCK_SCRATCH, ATTR_REWRITABLE, {55}, Bytes("old"), 32);
  }
  // Read by key in one look-up: the block, and its ID, that finding the key's ID names; 0 for none.
  const auto ReadByKey = [](CTamrel& tamrel, const Key& key) {
    CTamrel::SDataBlock block;
    const bool bFound = tamrel.ReadDataBlock(key, block);
    return std::pair{bFound ? block.nUniqueID : 0u, Text(block.binData)};
  };
  // Checks every appended block, the small container's blocks, the shared key, a key no block has,
  // and an unknown ID.
  const auto Expect = [&](CTamrel& tamrel, const std::string& strWhen) {
    for (int i = 0; i < SESSIONS; ++i) {
      EXPECT_EQ(Text(tamrel.ReadDataBlock(vecIDs[i]).binData), "session " + std::to_string(i)) << strWhen;
      EXPECT_EQ(tamrel.FindUniqueID(Key(DATABLOCK_MISC, {100 + i}), true), vecIDs[i]) << strWhen;
      EXPECT_EQ(ReadByKey(tamrel, Key(DATABLOCK_MISC, {100 + i})), std::pair(vecIDs[i], "session " + std::to_string(i)))
          << strWhen;
    }
    for (const auto& expected : small.vecBlocks) EXPECT_EQ(Text(tamrel.ReadDataBlock(expected.nUniqueID).binData), expected.strPayload) << strWhen;
    EXPECT_EQ(tamrel.FindUniqueID(Key(DATABLOCK_COMMENT, arrShared), true), nFirstShared) << strWhen;
    EXPECT_EQ(ReadByKey(tamrel, Key(DATABLOCK_COMMENT, arrShared)).first, nFirstShared) << strWhen;
    EXPECT_EQ(tamrel.FindUniqueID(Key(DATABLOCK_MISC, {99}), false), 0u) << strWhen;
    EXPECT_EQ(ReadByKey(tamrel, Key(DATABLOCK_MISC, {99})).first, 0u) << strWhen;
    EXPECT_EQ(CodeOf([&] { tamrel.ReadDataBlock(9999); }), TAMREL_ERR_NOT_FOUND) << strWhen;
  };
  {
    CTamrel tamrel(small.strPath, true);
    // Twelve appended sessions plus the small container's own two.
    ASSERT_GT(tamrel.GetSessionCount(), 12u);
    Expect(tamrel, "read");
  }
  CTamrel writer(small.strPath, true, CTamrel::EAccess::Writable);
  const uint32_t nNewID = writer.GetNextUniqueID();
  // The rewrite goes through the index while the writer's session is open, so later lookups must
  // see the new key and lose the old one.
  writer.RewriteDataBlock(nRewritable, DATABLOCK_SCRATCH, nNewID, ATTR_REWRITABLE, {56}, Bytes("new"));
  const auto ExpectRewritten = [&](CTamrel& tamrel, const std::string& strWhen) {
    EXPECT_EQ(Text(tamrel.ReadDataBlock(nNewID).binData), "new") << strWhen;
    EXPECT_EQ(tamrel.FindUniqueID(Key(DATABLOCK_SCRATCH, {56}), true), nNewID) << strWhen;
    EXPECT_EQ(tamrel.FindUniqueID(Key(DATABLOCK_SCRATCH, {55}), false), 0u) << strWhen;
    EXPECT_EQ(ReadByKey(tamrel, Key(DATABLOCK_SCRATCH, {56})), std::pair(nNewID, std::string("new"))) << strWhen;
    EXPECT_EQ(ReadByKey(tamrel, Key(DATABLOCK_SCRATCH, {55})).first, 0u) << strWhen;
    EXPECT_EQ(CodeOf([&] { tamrel.ReadDataBlock(nRewritable); }), TAMREL_ERR_NOT_FOUND) << strWhen;
  };
  ExpectRewritten(writer, "rewritten");
  // A session being written is asked too: its blocks are found before it is closed.
  const uint32_t nOpen = writer.AppendDataBlock(DATABLOCK_MISC, 0, {200}, Bytes("open session"));
  EXPECT_EQ(Text(writer.ReadDataBlock(nOpen).binData), "open session");
  EXPECT_EQ(writer.FindUniqueID(Key(DATABLOCK_MISC, {200}), true), nOpen);
  EXPECT_EQ(ReadByKey(writer, Key(DATABLOCK_MISC, {200})), std::pair(nOpen, std::string("open session")));
  ExpectRewritten(writer, "while writing");
  Expect(writer, "while writing");
  // After Close, a fresh reader must see the rewrite, the last session's block and all earlier
  // blocks.
  writer.Close();
  CTamrel reader(small.strPath, true);
  ExpectRewritten(reader, "read again");
  EXPECT_EQ(Text(reader.ReadDataBlock(nOpen).binData), "open session");
  Expect(reader, "after the rewrite");
}

// The session index keeps a 32-bit digest of each key: a key whose digest an earlier session's
// other key shares is named for that session, and must still be found where it is.
TEST(TamrelReadWrite, KeysSharingADigestAreEachFoundInTheirOwnSession) {
  // The digest of a one-option key of type DATABLOCK_MISC for the given value.
  const auto Digest = [](int32_t nValue) {
    return CTamrel::CSessionIndex::DigestOf(CTamrel::CDirectory::KeyOf(Key(DATABLOCK_MISC, {nValue})));
  };
  // Birthday search: two option values whose keys share a digest.
  std::unordered_map<uint32_t, int32_t> mapSeen;
  int32_t nFirst = -1, nSecond = -1;
  for (int32_t v = 0; nFirst < 0; ++v) {
    ASSERT_LT(v, 4000000) << "no two keys share a digest";
    const auto [it, bAdded] = mapSeen.emplace(Digest(v), v);
    // The comma operator sets both values; nFirst becoming non-negative ends the loop.
    if (!bAdded) nFirst = it->second, nSecond = v;
  }
  // The map is no longer needed once the pair is found.
  mapSeen.clear();

  ZENIT::TEST::CTempDir dir;
  const SSmallContainer small = WriteSmallContainer(dir / "analysis.zel");
  uint32_t nFirstID = 0, nSecondID = 0;
  // nFirst goes into session 2 and nSecond into session 10; each session also gets a filler block
  // with its own negative option value.
  for (int i = 0; i < 12; ++i) {
    CTamrel writer(small.strPath, true, CTamrel::EAccess::Writable);
    if (i == 2) nFirstID = writer.AppendDataBlock(DATABLOCK_MISC, 0, {nFirst}, Bytes("first"));
    if (i == 10) nSecondID = writer.AppendDataBlock(DATABLOCK_MISC, 0, {nSecond}, Bytes("second"));
    writer.AppendDataBlock(DATABLOCK_MISC, 0, {-1 - i}, Bytes("filler"));
  }
  CTamrel tamrel(small.strPath, true);
  // The small container's two sessions plus twelve appended ones.
  ASSERT_GT(tamrel.GetSessionCount(), 8u);
  for (const auto& [nValue, nID, strPayload] :
       {std::tuple{nFirst, nFirstID, "first"}, std::tuple{nSecond, nSecondID, "second"}}) {
    CTamrel::SDataBlock block;
    // nSecond's digest equals nFirst's, so the index points at session 2; the lookup must still
    // reach session 10.
    ASSERT_TRUE(tamrel.ReadDataBlock(Key(DATABLOCK_MISC, {nValue}), block)) << nValue;
    EXPECT_EQ(block.nUniqueID, nID);
    EXPECT_EQ(Text(block.binData), strPayload);
    EXPECT_EQ(tamrel.FindUniqueID(Key(DATABLOCK_MISC, {nValue}), true), nID);
  }
}

// One refusal comes from the missing rewritable attribute, the other from too little room; neither
// may change a byte of the file.
TEST(TamrelReadWrite, RewriteNeedsPermissionAndRoom) {
  // Block 1 holds 300 bytes deflated to a few: room is what is stored, not what it inflates to.
  ZENIT::TEST::CTempDir dir;
  const SSmallContainer small = WriteSmallContainer(dir / "analysis.zel");
  const auto vecBefore = ReadFileBytes(small.strPath);
  {
    CTamrel tamrel(small.strPath, true, CTamrel::EAccess::Writable);
    const uint32_t nLocked = small.vecBlocks[0].nUniqueID;
    const uint32_t nRewritable = small.vecBlocks[1].nUniqueID;
    EXPECT_EQ(CodeOf([&] { tamrel.RewriteDataBlock(nLocked, DATABLOCK_MISC, nLocked, 0, {}, Bytes("x")); }),
              TAMREL_ERR_BLOCK_WRITE);
    // 100 bytes are fewer than the block's 300, but they must fit in the space stored for the
    // deflated block, which is smaller.
    EXPECT_EQ(CodeOf([&] { tamrel.RewriteDataBlock(nRewritable, DATABLOCK_MISC, nRewritable, 0, {}, Bytes(std::string(100, 'b'))); }),
              TAMREL_ERR_BLOCK_WRITE);
  }
  // The byte comparison runs after the writer's scope ends, so anything written on close would
  // show up here.
  EXPECT_EQ(ReadFileBytes(small.strPath), vecBefore);
}

// Rewrites keep adding directory bytes until the reserve is used up, and the one that overflows it
// must be refused and logged.
TEST(TamrelReadWrite, RewriteThatOutgrowsTheDirectoryReserveFails) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "analysis.zel";
  auto pTamrel = CTamrel::CreateNew(strPath);
  pTamrel->SetNewDirectoryVersion({DIRECTORY_V21_MAJOR, DIRECTORY_V21_MINOR});
  std::vector<uint32_t> vecIDs;
  // Each block is rewritable and has every option absent, so every rewrite makes the entry larger.
  for (int i = 0; i < 300; ++i) vecIDs.push_back(pTamrel->AppendDataBlock(DATABLOCK_MISC, ATTR_REWRITABLE, {}, Bytes("p")));
  pTamrel->CloseWriteSession();
  // Each rewrite makes five absent options present: 20 more bytes in the old entry form.
  CLogCapture log;
  const Options arrFull = {1, 2, 3, 4, 5};
  size_t nDone = 0;
  uint32_t nCode = 0;
  // CodeOf yields 0 when nothing is thrown; ++nDone also runs after the failing rewrite, so nDone
  // counts the successes plus one.
  for (; nDone < vecIDs.size() && nCode == 0; ++nDone)
    nCode = CodeOf([&] { pTamrel->RewriteDataBlock(vecIDs[nDone], DATABLOCK_MISC, vecIDs[nDone], ATTR_REWRITABLE, arrFull, Bytes("q")); });
  EXPECT_EQ(nCode, TAMREL_ERR_BLOCK_WRITE);
  // For a reserve of 100 bytes, five 20-byte growths fit, the sixth is refused, and nDone ends at
  // 6.
  EXPECT_EQ(nDone, DIRECTORY_SMALL_RESERVE / 20 + 1);
  EXPECT_TRUE(log.Contains("CTamrel::CDirectory::ReWriteOut: Ups!  Now it is larger than planned for!"));
}

TEST(TamrelReadWrite, ReadingContainerRefusesEveryWrite) {
  ZENIT::TEST::CTempDir dir;
  const SSmallContainer small = WriteSmallContainer(dir / "analysis.zel");
  CTamrel tamrel(small.strPath, true);
  const uint32_t nID = small.vecBlocks[1].nUniqueID;
  // Every writing entry point, including drawing an ID and opening a write session, fails on a
  // container opened for reading.
  EXPECT_EQ(CodeOf([&] { tamrel.AppendDataBlock(DATABLOCK_MISC, 0, {}, Bytes("x")); }), TAMREL_ERR_READ_ONLY);
  EXPECT_EQ(CodeOf([&] { tamrel.GetNextUniqueID(); }), TAMREL_ERR_READ_ONLY);
  EXPECT_EQ(CodeOf([&] { tamrel.GetWriteSession(); }), TAMREL_ERR_READ_ONLY);
  EXPECT_EQ(CodeOf([&] { tamrel.RewriteDataBlock(nID, DATABLOCK_MISC, nID, 0, {}, Bytes("x")); }), TAMREL_ERR_READ_ONLY);
}

TEST(TamrelReadWrite, WildcardOptionCannotBeStored) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "analysis.zel";
  auto pTamrel = CTamrel::CreateNew(strPath);
  // A wildcard is only a search value; storing it is refused before any ID is consumed, as the
  // next line checks.
  EXPECT_EQ(CodeOf([&] { pTamrel->AppendDataBlock(DATABLOCK_MISC, 0, {1, OptionalLong::Wildcard(), 3, 4, 5}, Bytes("x")); }),
            TAMREL_ERR_WILDCARD_ADDED);
  EXPECT_EQ(pTamrel->PeekNextUniqueID(), FIRST_UNIQUE_ID);
  pTamrel->Close();
  CTamrel tamrel(strPath, true);
  // Nothing was written after the refusal, so the closed file has no findable block.
  EXPECT_TRUE(tamrel.FindUniqueIDs(Key()).empty());
}

TEST(TamrelReadWrite, OpeningNeedsAnExistingFile) {
  ZENIT::TEST::CTempDir dir;
  const std::string strMissing = dir / "missing.zel";
  // The exception carries the code and a message naming the missing path.
  try {
    CTamrel tamrel(strMissing, true);
    FAIL() << "opened a missing file";
  } catch (const ZENIT::ZRL::GENERIC::CDSSException& e) {
    EXPECT_EQ(e.GetCode(), TAMREL_ERR_MISSING);
    EXPECT_EQ(e.GetText(0), strMissing + " should exist!");
  }
  // The reading path never brings a file into being, even when it need not exist.
  EXPECT_EQ(CodeOf([&] { CTamrel tamrel(strMissing, false); }), TAMREL_ERR_MISSING);
  EXPECT_FALSE(std::filesystem::exists(strMissing));
  // A directory in place of the file has its own code.
  EXPECT_EQ(CodeOf([&] { CTamrel tamrel(dir.Path().string(), true); }), TAMREL_ERR_NOT_A_FILE);

  { CTamrel created(strMissing, false, CTamrel::EAccess::Writable); }
  CTamrel tamrel(strMissing, true);
  EXPECT_FALSE(tamrel.IsCorrupt());
}

// A write session opened with tag 5 and left empty is still closed with one entry: a free filler
// block with a space of 4.
TEST(TamrelReadWrite, EmptyWriteSessionIsClosedWithAFreeBlock) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "analysis.zel";
  {
    auto pTamrel = CTamrel::CreateNew(strPath);
    pTamrel->GetWriteSession(5);
  }
  CTamrel tamrel(strPath, true);
  ASSERT_EQ(tamrel.GetSessionCount(), 1u);
  EXPECT_EQ(tamrel.GetSession(0).GetTag(), 5u);
  const auto& vecEntries = tamrel.GetSession(0).GetDirectory().GetEntries();
  ASSERT_EQ(vecEntries.size(), 1u);
  EXPECT_EQ(vecEntries[0].m_nType, DATABLOCK_FREE);
  EXPECT_EQ(vecEntries[0].m_nAttributes, ATTR_FILLER);
  EXPECT_EQ(vecEntries[0].m_nSpace, 4u);
}

TEST(TamrelReadWrite, WriterAppendsSessionsToAnExistingFile) {
  ZENIT::TEST::CTempDir dir;
  const SSmallContainer small = WriteSmallContainer(dir / "analysis.zel");
  uint32_t nID = 0;
  {
    CTamrel tamrel(small.strPath, true, CTamrel::EAccess::Writable);
    nID = tamrel.AppendDataBlock(DATABLOCK_COMMENT, 0, {}, Bytes("later"));
  }
  // The header's counter had reached 8 after the small container's seven IDs, and the new session
  // continues from it.
  EXPECT_EQ(nID, 8u);
  CTamrel tamrel(small.strPath, true);
  EXPECT_FALSE(tamrel.IsCorrupt());
  EXPECT_EQ(tamrel.GetSessionCount(), 3u);
  EXPECT_EQ(Text(tamrel.ReadDataBlock(nID).binData), "later");
  for (const auto& expected : small.vecBlocks) EXPECT_TRUE(tamrel.ReadDataBlock(expected.nUniqueID).bChecksumOK);
}

// The reader opened before the writer keeps its old session list until RereadSessions is called,
// which returns true when the file has grown.
TEST(TamrelReadWrite, RereadPicksUpSessionsAppendedMeanwhile) {
  ZENIT::TEST::CTempDir dir;
  const SSmallContainer small = WriteSmallContainer(dir / "analysis.zel");
  CTamrel reader(small.strPath, true);
  uint32_t nID = 0;
  {
    CTamrel writer(small.strPath, true, CTamrel::EAccess::Writable);
    nID = writer.AppendDataBlock(DATABLOCK_DS_ANALYSIS_DATA, 0, {}, Bytes("new spectrum"));
  }
  EXPECT_EQ(reader.FindUniqueID(Key::ForType(DATABLOCK_DS_ANALYSIS_DATA), false), 0u);
  EXPECT_TRUE(reader.RereadSessions());
  EXPECT_EQ(reader.GetSessionCount(), 3u);
  EXPECT_EQ(reader.FindUniqueID(Key::ForType(DATABLOCK_DS_ANALYSIS_DATA), true), nID);
  EXPECT_EQ(Text(reader.ReadDataBlock(nID).binData), "new spectrum");
}

// Four threads read one const container 200 times each, offset by the thread number so they hit
// different blocks at once.
TEST(TamrelReadWrite, ThreadsShareOneReadingContainer) {
  ZENIT::TEST::CTempDir dir;
  const SSmallContainer small = WriteSmallContainer(dir / "analysis.zel");
  const CTamrel tamrel(small.strPath, true);
  // Failures are counted in an atomic and checked after the joins, so no assertion runs off the
  // main thread.
  std::atomic<int> nWrong = 0;
  std::vector<std::thread> vecThreads;
  for (int t = 0; t < 4; ++t) {
    vecThreads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        const auto& expected = small.vecBlocks[static_cast<size_t>(round + t) % small.vecBlocks.size()];
        const auto block = tamrel.ReadDataBlock(expected.nUniqueID);
        if (!block.bChecksumOK || Text(block.binData) != expected.strPayload) ++nWrong;
        // Comment blocks are exempt from this type search; every other type must be found.
        if (tamrel.FindUniqueIDs(Key::ForType(expected.nType)).empty() && !(expected.nType == DATABLOCK_COMMENT)) ++nWrong;
      }
    });
  }
  for (auto& thread : vecThreads) thread.join();
  EXPECT_EQ(nWrong.load(), 0);
}

}  // namespace
}  // namespace Tamrel::TEST
