// Several threads share listed containers: each opens, reads and gives back the same path while
// housekeeping on another thread keeps closing handles and destroying unused containers, the
// sessions are read again, or a writer adds blocks. No read may fail or see wrong bytes.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/ZODS-Core/DataStorageService/Tamrel/TamrelRuntimeTestSupport.h"

namespace Tamrel::TEST {
namespace {

using Key = CTamrel::CSearchOptions;

// Runs the work on several threads plus housekeeping that moves the clock past every idle limit
// until the work is done; returns what went wrong.
std::vector<std::string> RunWithHousekeeping(int nThreads, const std::function<void(int)>& work,
                                             const std::function<void()>& advance) {
  std::mutex mutex;
  std::vector<std::string> vecProblems;
  std::atomic<bool> bDone = false;
  std::thread housekeeper([&] {
    while (!bDone.load()) {
      advance();
      CTamrel::ClearOldest();
      CTamrel::CloseOldestFile();
      CTamrel::FlushFiles();
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> vecThreads;
  for (int t = 0; t < nThreads; ++t) {
    vecThreads.emplace_back([&, t] {
      try {
        work(t);
      } catch (const std::exception& e) {
        const std::lock_guard lock(mutex);
        vecProblems.push_back(e.what());
      }
    });
  }
  for (auto& thread : vecThreads) thread.join();
  bDone = true;
  housekeeper.join();
  return vecProblems;
}

using TamrelThreads = CRuntimeTest;

TEST_F(TamrelThreads, ReadersShareOnePathWhileHandlesAreClosedUnderThem) {
  const SSmallContainer small = Small("Analysis.zel");
  std::string strUpper = small.strPath;
  for (size_t i = strUpper.find_last_of("/\\") + 1; i < strUpper.size(); ++i)
    strUpper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(strUpper[i])));
  // Every opening beyond one file closes the least recently used.
  const size_t nPreviousLimit = CTamrel::SetOpenFileLimit(CTamrel::GetOpenFileCount());
  std::atomic<int> nWrong = 0;
  const auto vecProblems = RunWithHousekeeping(
      4,
      [&](int t) {
        for (int round = 0; round < 100; ++round) {
          CTamrel* pTamrel = CTamrel::GetTamrel((round + t) % 2 ? strUpper : small.strPath, true);
          for (const auto& expected : small.vecBlocks) {
            const auto block = pTamrel->ReadDataBlock(expected.nUniqueID);
            if (!block.bChecksumOK || Text(block.binData) != expected.strPayload) ++nWrong;
          }
          if (pTamrel->FindUniqueIDs(Key::ForType(DATABLOCK_ANALYSIS_DATA_DATA)).size() != 2) ++nWrong;
          if (round % 7 == t) pTamrel->RereadSessions();
          CTamrel::ReleaseTamrel(pTamrel, round % 3 == 0, round % 5 == 0);
        }
      },
      [] { Advance(FILE_IDLE_SECONDS + 1); });
  CTamrel::SetOpenFileLimit(nPreviousLimit);
  EXPECT_TRUE(vecProblems.empty()) << vecProblems.front();
  EXPECT_EQ(nWrong.load(), 0);
}

TEST_F(TamrelThreads, ReadersShareAContainerThatIsBeingWritten) {
  const SSmallContainer small = Small();
  CHeld writing(small.strPath, CTamrel::EAccess::Writable);
  const Key keySummaries(DATABLOCK_ANALYSIS_DATA_SUMMARY, {1, 0, OptionalLong(), 2000, 3});
  std::atomic<int> nWrong = 0;
  const auto vecProblems = RunWithHousekeeping(
      4,
      [&](int t) {
        if (t == 0) {
          for (int i = 0; i < 300; ++i)
            writing->AddDataBlockDirect(DATABLOCK_ANALYSIS_DATA_SUMMARY, 0, {1, 0, i, 2000, 3}, Bytes("summary " + std::to_string(i)));
          return;
        }
        uint32_t nSeen = 0;
        for (int round = 0; round < 100; ++round) {
          CHeld reading(small.strPath);
          for (const auto& expected : small.vecBlocks)
            if (Text(reading->ReadDataBlock(expected.nUniqueID).binData) != expected.strPayload) ++nWrong;
          bool bBuiltByScan = false;
          const CBinary binAnswer = reading->GetSummaryContainer(keySummaries, bBuiltByScan);
          const uint32_t nCount = ZENIT::ZRL::GENERIC::DecodeFixed32(binAnswer.GetData() + 4);
          if (nCount < nSeen) ++nWrong;  // summaries only ever come
          nSeen = nCount;
        }
      },
      [] { Advance(1); });
  EXPECT_TRUE(vecProblems.empty()) << vecProblems.front();
  EXPECT_EQ(nWrong.load(), 0);
  bool bBuiltByScan = false;
  const CBinary binAnswer = writing->GetSummaryContainer(keySummaries, bBuiltByScan);
  EXPECT_EQ(ZENIT::ZRL::GENERIC::DecodeFixed32(binAnswer.GetData() + 4), 300u);
}

}  // namespace
}  // namespace Tamrel::TEST
