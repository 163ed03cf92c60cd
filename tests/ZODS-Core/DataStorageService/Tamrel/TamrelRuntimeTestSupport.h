#pragma once
// Helpers of the container runtime tests: a clock the tests move on, a disk whose free space
// they set, and a fixture that leaves the process-wide list as it found it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "ZODS-Core/DataStorageService/Tamrel/TamrelEnvironment.h"
#include "tests/ZODS-Core/DataStorageService/Tamrel/TamrelTestSupport.h"

namespace Tamrel::TEST {

// The runtime's clock and free-space query for one test: time stands still until Advance(), the
// disk has as much room as SetFreeSpace() says (plenty unless set).
class CRuntimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Never back: the list remembers times of earlier tests.
    Advance(10 * CACHE_IDLE_SECONDS);
    s_nFreeSpace = UINT64_MAX;
    m_pfnPreviousClock = SetRuntimeClock(&Now);
    m_pfnPreviousQuery = SetFreeSpaceQuery(&FreeSpace);
    m_nListedBefore = CTamrel::GetListedCount();
    m_nOpenBefore = CTamrel::GetOpenFileCount();
  }
  void TearDown() override {
    // Whatever a test left cached goes now; nothing may be left in use.
    Advance(CACHE_IDLE_SECONDS + 1);
    CTamrel::ClearOldest();
    EXPECT_EQ(CTamrel::GetListedCount(), m_nListedBefore) << "containers still in use";
    EXPECT_EQ(CTamrel::GetOpenFileCount(), m_nOpenBefore) << "handles still open";
    SetRuntimeClock(m_pfnPreviousClock);
    SetFreeSpaceQuery(m_pfnPreviousQuery);
  }

  static void Advance(int64_t nSeconds) { s_nNow += nSeconds; }
  static void SetFreeSpace(uint64_t nBytes) { s_nFreeSpace = nBytes; }

  // The file of a new small container (see WriteSmallContainer).
  SSmallContainer Small(const std::string& strName = "analysis.zel") { return WriteSmallContainer(m_dir / strName); }

  ZENIT::TEST::CTempDir m_dir;

private:
  static int64_t Now() { return s_nNow.load(); }
  static uint64_t FreeSpace(const std::string&) { return s_nFreeSpace.load(); }

  static inline std::atomic<int64_t> s_nNow{1000000};
  static inline std::atomic<uint64_t> s_nFreeSpace{0};
  TSecondsClock m_pfnPreviousClock = nullptr;
  TFreeSpaceQuery m_pfnPreviousQuery = nullptr;
  size_t m_nListedBefore = 0;
  size_t m_nOpenBefore = 0;
};

// A container handed out by the list, given back (and destroyed when it was the last use) at
// the end of the scope.
class CHeld {
public:
  CHeld(const std::string& strPath, CTamrel::EAccess eAccess = CTamrel::EAccess::ReadOnly)
      : m_pTamrel(CTamrel::GetTamrel(strPath, true, eAccess)) {}
  ~CHeld() { CTamrel::ReleaseTamrel(m_pTamrel, true, false); }
  CHeld(const CHeld&) = delete;
  CHeld& operator=(const CHeld&) = delete;
  CTamrel* operator->() const { return m_pTamrel; }
  CTamrel& operator*() const { return *m_pTamrel; }
  CTamrel* Get() const { return m_pTamrel; }

private:
  CTamrel* m_pTamrel;
};

// Sets a file's modification time as another writer would have left it.
inline void SetModificationTime(const std::string& strPath, std::chrono::seconds offset) {
  const auto time = std::filesystem::last_write_time(strPath);
  std::filesystem::last_write_time(strPath, time + offset);
}

}  // namespace Tamrel::TEST
