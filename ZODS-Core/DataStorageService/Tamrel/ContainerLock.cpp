/*
 * One mutex and one condition variable carry all state: m_nDepth counts the owner's exclusive
 * holds and its nested shared ones, and m_nReaders counts shared holds by other threads. Each
 * release that can free the lock wakes every waiter, and each waiter then rechecks its own
 * condition.
 */
#include "ZODS-Core/DataStorageService/Tamrel/ContainerLock.h"

namespace Tamrel {

void CContainerLock::LockShared() {
  std::unique_lock lock(m_mutex);
  // The exclusive owner taking it shared only deepens its hold, so it never waits for itself.
  if (m_nDepth > 0 && m_owner == std::this_thread::get_id()) {
    ++m_nDepth;
    return;
  }
  m_released.wait(lock, [this] { return m_nDepth == 0; });
  ++m_nReaders;
}

void CContainerLock::UnlockShared() {
  std::unique_lock lock(m_mutex);
  if (m_nDepth > 0 && m_owner == std::this_thread::get_id()) {
    --m_nDepth;
    return;
  }
  // Only the last reader wakes the others, because only exclusive requests wait on readers.
  if (--m_nReaders == 0) m_released.notify_all();
}

void CContainerLock::Lock() {
  std::unique_lock lock(m_mutex);
  const std::thread::id me = std::this_thread::get_id();
  if (m_nDepth > 0 && m_owner == me) {
    ++m_nDepth;
    return;
  }
  m_released.wait(lock, [this] { return m_nDepth == 0 && m_nReaders == 0; });
  m_owner = me;
  m_nDepth = 1;
}

bool CContainerLock::TryLock() {
  std::unique_lock lock(m_mutex);
  const std::thread::id me = std::this_thread::get_id();
  if (m_nDepth > 0 && m_owner == me) {
    ++m_nDepth;
    return true;
  }
  // Unlike Lock, TryLock gives up at once when anyone else holds the lock.
  if (m_nDepth != 0 || m_nReaders != 0) return false;
  m_owner = me;
  m_nDepth = 1;
  return true;
}

void CContainerLock::Unlock() {
  std::unique_lock lock(m_mutex);
  // The owner releases it only when its outermost hold ends; nested holds just count down.
  if (--m_nDepth == 0) {
    m_owner = std::thread::id();
    m_released.notify_all();
  }
}

}  // namespace Tamrel
