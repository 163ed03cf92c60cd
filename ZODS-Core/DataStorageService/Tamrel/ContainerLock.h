#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Tamrel {

// Guards the sessions of one container: reads share it, changes (writing, re-reading the
// sessions, closing the file) hold it alone. Re-entrant for the thread that holds it alone,
// which may also take it shared inside; a thread that holds it shared must not ask for it
// alone (that would wait for itself). TryLock() lets housekeeping on other threads pass by a
// container that is in use instead of waiting for it.
class CContainerLock {
public:
  void LockShared();
  void UnlockShared();
  void Lock();
  bool TryLock();
  void Unlock();

private:
  std::mutex m_mutex;
  std::condition_variable m_released;
  std::thread::id m_owner;  // the thread holding it alone, if any
  uint32_t m_nDepth = 0;    // how often the owner holds it (shared uses inside included)
  uint32_t m_nReaders = 0;  // threads other than the owner holding it shared
};

// Holds the lock in one mode for a scope.
template <void (CContainerLock::*pfnLock)(), void (CContainerLock::*pfnUnlock)()>
class CLockUse {
public:
  explicit CLockUse(CContainerLock& lock) : m_lock(lock) { (m_lock.*pfnLock)(); }
  ~CLockUse() { (m_lock.*pfnUnlock)(); }
  CLockUse(const CLockUse&) = delete;
  CLockUse& operator=(const CLockUse&) = delete;

private:
  CContainerLock& m_lock;
};

using CSharedUse = CLockUse<&CContainerLock::LockShared, &CContainerLock::UnlockShared>;
using CExclusiveUse = CLockUse<&CContainerLock::Lock, &CContainerLock::Unlock>;

// Holds the lock alone if it was free (or already ours); says so through bool.
class CTryExclusiveUse {
public:
  explicit CTryExclusiveUse(CContainerLock& lock) : m_lock(lock), m_bHeld(lock.TryLock()) {}
  ~CTryExclusiveUse() {
    if (m_bHeld) m_lock.Unlock();
  }
  CTryExclusiveUse(const CTryExclusiveUse&) = delete;
  CTryExclusiveUse& operator=(const CTryExclusiveUse&) = delete;
  explicit operator bool() const noexcept { return m_bHeld; }

private:
  CContainerLock& m_lock;
  bool m_bHeld;
};

}  // namespace Tamrel
