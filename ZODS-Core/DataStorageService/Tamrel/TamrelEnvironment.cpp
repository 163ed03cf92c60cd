/*
 * Keeps the runtime clock and the free-space query as atomic function pointers, starting at a
 * steady clock and the disk's own query. Setters swap them atomically, turn nullptr back into the
 * default and return the previous pointer so a test can put it back.
 */
#include "ZODS-Core/DataStorageService/Tamrel/TamrelEnvironment.h"

#include <atomic>
#include <chrono>

#include "ZODS-Core/ZODSHelper/FileHelper.h"

namespace Tamrel {

namespace {

// duration_cast truncates, so differences come in whole seconds.
int64_t SteadySeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

uint64_t DiskFreeSpace(const std::string& strPath) {
  return ZENIT::ZRL::GENERIC::GetFreeSpaceForPath(strPath);
}

std::atomic<TSecondsClock> s_pfnClock{&SteadySeconds};
std::atomic<TFreeSpaceQuery> s_pfnFreeSpace{&DiskFreeSpace};

}  // namespace

// The pointer is loaded once and then called, so a replacement made meanwhile takes effect from
// the next call.
int64_t GetRuntimeSeconds() { return s_pfnClock.load()(); }

TSecondsClock SetRuntimeClock(TSecondsClock pfnClock) noexcept {
  return s_pfnClock.exchange(pfnClock != nullptr ? pfnClock : &SteadySeconds);
}

uint64_t GetFreeSpace(const std::string& strPath) { return s_pfnFreeSpace.load()(strPath); }

TFreeSpaceQuery SetFreeSpaceQuery(TFreeSpaceQuery pfnQuery) noexcept {
  return s_pfnFreeSpace.exchange(pfnQuery != nullptr ? pfnQuery : &DiskFreeSpace);
}

}  // namespace Tamrel
