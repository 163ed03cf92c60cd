// A reading container that follows a writer (RereadSessions at every poll) keeps what it read and
// reads on from there: whatever the writer did in between, it must hold exactly what a container
// opened afresh on the file holds, and a file rewritten, cut or changed in place under it must be
// read again, not patched.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "tests/ZODS-Core/DataStorageService/Tamrel/TamrelTestSupport.h"

namespace Tamrel::TEST {
namespace {

using Key = CTamrel::CSearchOptions;

// What a reader can learn of the sessions, in file order.
struct SSessionView {
  uint32_t nPosition;
  uint32_t nLength;
  bool bUnfinished;
  bool bDamaged;
  bool bClean;
  std::vector<std::tuple<int32_t, uint32_t, uint32_t, uint32_t, uint32_t, std::array<int32_t, OPTION_COUNT>, uint32_t>>
      vecEntries;
  uint32_t nLastID;
  Md5Digest digest;
  friend bool operator==(const SSessionView&, const SSessionView&) = default;
};

std::vector<SSessionView> View(const CTamrel& tamrel) {
  std::vector<SSessionView> vecView;
  for (size_t i = 0; i < tamrel.GetSessionCount(); ++i) {
    const CTamrel::CSession& session = tamrel.GetSession(i);
    SSessionView view{session.GetPosition(), session.GetLength(), session.IsUnfinished(), session.IsDamaged(),
                      session.IsClean(), {}, 0, session.GetChecksum()};
    for (const auto& e : session.GetDirectory().GetEntries()) {
      view.vecEntries.emplace_back(e.m_nType, e.m_nPosition, e.m_nUniqueID, e.m_nAttributes, e.m_nOptionFlags,
                                   e.m_arrOptions, e.m_nSpace);
    }
    if (!view.vecEntries.empty()) view.nLastID = tamrel.GetLastIDOfSession(std::get<2>(view.vecEntries.front()));
    vecView.push_back(std::move(view));
  }
  return vecView;
}

// Polls the follower and checks it against a container opened now; the cursor's listing, put
// together with what it listed before, must be the whole listing.
class CFollower {
public:
  explicit CFollower(const std::string& strPath) : m_strPath(strPath), m_reader(strPath, true) {}

  void PollAndCompare(const char* pszWhen) {
    SCOPED_TRACE(pszWhen);
    const bool bRead = m_reader.RereadSessions();
    const CTamrel fresh(m_strPath, true);
    EXPECT_EQ(bRead, !fresh.IsCorrupt());
    EXPECT_EQ(m_reader.GetFileSize(), fresh.GetFileSize());
    EXPECT_TRUE(View(m_reader) == View(fresh));
    EXPECT_EQ(m_reader.ComputeFileChecksum(), fresh.ComputeFileChecksum());
    const Key key = Key::ForType(DATABLOCK_DS_ANALYSIS_DATA);
    const std::vector<uint32_t> vecAll = fresh.FindUniqueIDs(key);
    EXPECT_EQ(m_reader.FindUniqueIDs(key), vecAll);
    const CTamrel::SIDsFrom ids = m_reader.FindUniqueIDsFrom(key, m_cursor);
    ASSERT_LE(ids.nBefore, m_vecListed.size());
    m_vecListed.resize(ids.nBefore);
    EXPECT_EQ(ids.nLastBefore, m_vecListed.empty() ? 0u : m_vecListed.back());
    m_vecListed.insert(m_vecListed.end(), ids.vecIDs.begin(), ids.vecIDs.end());
    EXPECT_EQ(m_vecListed, vecAll);
    for (uint32_t nID : vecAll) {
      EXPECT_EQ(m_reader.IsInUnfinishedSession(nID), fresh.IsInUnfinishedSession(nID)) << nID;
      EXPECT_EQ(Text(m_reader.ReadDataBlock(nID).binData), Text(fresh.ReadDataBlock(nID).binData)) << nID;
    }
  }

  CTamrel& Reader() noexcept { return m_reader; }

private:
  std::string m_strPath;
  CTamrel m_reader;
  CTamrel::SIDCursor m_cursor;
  std::vector<uint32_t> m_vecListed;
};

std::array<OptionalLong, OPTION_COUNT> Numbered(uint32_t n) {
  return {OptionalLong(1), OptionalLong(static_cast<int32_t>(n)), OptionalLong::Absent(), OptionalLong(2),
          OptionalLong::Absent()};
}

// Blocks one at a time, sessions ended after various counts, polled after every block: the
// follower scans on in the session being written, takes a session its writer ended with its
// directory, and reads those begun and ended between two polls.
TEST(TamrelFollow, FollowerHoldsWhatAFreshReadingHoldsAtEveryPoll) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "analysis.zel";
  CLogCapture log;
  auto pWriter = CTamrel::CreateNew(strPath);
  pWriter->AppendDataBlock(DATABLOCK_DS_ANALYSIS, ATTR_REWRITABLE, {}, Bytes("record: running"), 16);
  pWriter->CloseWriteSession();
  CFollower follower(strPath);
  follower.PollAndCompare("records only");

  const uint32_t arrSessionSizes[] = {1, 3, 2, 7, 1, 5, 12};
  uint32_t nSpectrum = 0;
  for (uint32_t nSize : arrSessionSizes) {
    for (uint32_t k = 0; k < nSize; ++k) {
      // Spectra of varying sizes, so that block ends fall anywhere.
      pWriter->AppendDataBlock(DATABLOCK_DS_ANALYSIS_DATA, 0, Numbered(nSpectrum),
                               Bytes("spectrum " + std::string(nSpectrum * 37 % 300, 'x')));
      pWriter->AppendDataBlock(DATABLOCK_COMMENT, 0, {}, Bytes("line " + std::to_string(nSpectrum)));
      ++nSpectrum;
      follower.PollAndCompare("in a session");
    }
    pWriter->CloseWriteSession();
    follower.PollAndCompare("after a session's end");
    if (nSize == 3) {
      // Several sessions begun and ended between two polls.
      for (int s = 0; s < 3; ++s) {
        pWriter->AppendDataBlock(DATABLOCK_DS_ANALYSIS_DATA, 0, Numbered(nSpectrum++), Bytes("quick"));
        pWriter->CloseWriteSession();
      }
      pWriter->AppendDataBlock(DATABLOCK_DS_ANALYSIS_DATA, 0, Numbered(nSpectrum++), Bytes("and one begun"));
      follower.PollAndCompare("after sessions written between polls");
    }
  }
  // The writer's last act: the record rewritten in place in the first session, which changes that
  // session's checksum and the file's, not the file's size.
  const uint32_t nRecord = follower.Reader().FindUniqueID(Key::ForType(DATABLOCK_DS_ANALYSIS), true);
  pWriter->RewriteDataBlock(nRecord, DATABLOCK_DS_ANALYSIS, nRecord, ATTR_REWRITABLE, {}, Bytes("record: finished"));
  pWriter->Close();
  follower.PollAndCompare("after the record was rewritten");
  EXPECT_EQ(Text(follower.Reader().ReadDataBlock(nRecord).binData), "record: finished");
  EXPECT_TRUE(follower.Reader().CheckChecksum());
}

// A file made anew under the follower (larger, as long, or shorter than what it read, with its
// sessions elsewhere) is read again from the start.
TEST(TamrelFollow, FileWrittenAnewUnderTheFollowerIsReadAgain) {
  struct SCase {
    const char* szName;
    uint32_t nBlocks;        // of the new file
    uint32_t nPerSession;
    bool bLeaveOpen;         // the new file's last session still being written
  };
  const SCase arrCases[] = {
      {"shorter", 2, 2, false},
      {"longer, sessions elsewhere", 40, 3, false},
      {"longer, still being written", 40, 7, true},
  };
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    ZENIT::TEST::CTempDir dir;
    const std::string strPath = dir / "analysis.zel";
    CLogCapture log;
    {
      auto pWriter = CTamrel::CreateNew(strPath);
      for (uint32_t i = 0; i < 12; ++i) {
        pWriter->AppendDataBlock(DATABLOCK_DS_ANALYSIS_DATA, 0, Numbered(i), Bytes("first file " + std::to_string(i)));
        if (i % 4 == 3) pWriter->CloseWriteSession();
      }
      pWriter->AppendDataBlock(DATABLOCK_DS_ANALYSIS_DATA, 0, Numbered(12), Bytes("first file, open"));
      CFollower follower(strPath);
      follower.PollAndCompare("the first file");
      pWriter->AbandonWriteSession();

      auto pAnew = CTamrel::CreateNew(strPath);
      for (uint32_t i = 0; i < c.nBlocks; ++i) {
        pAnew->AppendDataBlock(DATABLOCK_DS_ANALYSIS_DATA, 0, Numbered(100 + i),
                               Bytes("second file, a longer payload " + std::to_string(i)));
        if ((i + 1) % c.nPerSession == 0 && !(c.bLeaveOpen && i + 1 == c.nBlocks)) pAnew->CloseWriteSession();
      }
      if (!c.bLeaveOpen) pAnew->CloseWriteSession();
      follower.PollAndCompare("the second file");
      if (c.bLeaveOpen) pAnew->AbandonWriteSession();
      else pAnew->Close();
    }
  }
}

}  // namespace
}  // namespace Tamrel::TEST
