#include "platform/ThreadExit.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ZENIT::PLATFORM {
namespace {

struct SRecord {
  std::vector<int> vecReleased;
};

struct SObject {
  SRecord* pRecord;
  int nId;
};

void Release(void* pObject) {
  auto* p = static_cast<SObject*>(pObject);
  p->pRecord->vecReleased.push_back(p->nId);
  delete p;
}

// Objects of an ended thread are given back, the last registered first, and only once.
TEST(ThreadExit, EndingThreadReleasesItsObjectsNewestFirst) {
  SRecord record;
  std::thread thread([&record] {
    for (int nId : {1, 2, 3}) CallAtThreadExit(Release, new SObject{&record, nId});
    EXPECT_TRUE(record.vecReleased.empty());
  });
  thread.join();
  EXPECT_EQ(record.vecReleased, (std::vector<int>{3, 2, 1}));
}

// Many short threads, each with its object: every one is given back (no object of another
// thread, none twice).
TEST(ThreadExit, ConcurrentThreadsReleaseTheirOwnObjects) {
  constexpr int THREADS = 8;
  std::vector<SRecord> vecRecords(THREADS);
  for (int nRound = 0; nRound < 20; ++nRound) {
    std::vector<std::thread> vecThreads;
    for (int i = 0; i < THREADS; ++i)
      vecThreads.emplace_back([&vecRecords, i] { CallAtThreadExit(Release, new SObject{&vecRecords[i], i}); });
    for (std::thread& thread : vecThreads) thread.join();
  }
  for (int i = 0; i < THREADS; ++i) EXPECT_EQ(vecRecords[i].vecReleased, std::vector<int>(20, i));
}

}  // namespace
}  // namespace ZENIT::PLATFORM
