/*
 * Wraps std::recursive_mutex behind a pointer, so the thread holding the lock may lock it again;
 * each Lock needs its own Unlock.
 */
#include <mutex>

#include "platform/RecursiveLock.h"

namespace ZENIT::PLATFORM {

struct CRecursiveLock::SImpl {
  std::recursive_mutex mutex;
};

CRecursiveLock::CRecursiveLock() : m_pImpl(std::make_unique<SImpl>()) {}
CRecursiveLock::~CRecursiveLock() = default;
void CRecursiveLock::Lock() { m_pImpl->mutex.lock(); }
void CRecursiveLock::Unlock() { m_pImpl->mutex.unlock(); }

}  // namespace ZENIT::PLATFORM
