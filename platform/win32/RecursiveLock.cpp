/*
 * Wraps a Windows critical section, which the thread holding it may enter again and must leave as
 * many times as it entered; the section lives in a heap-allocated implementation created and
 * deleted with the lock.
 */
#include <windows.h>

#include "platform/RecursiveLock.h"

namespace ZENIT::PLATFORM {

struct CRecursiveLock::SImpl {
  CRITICAL_SECTION section;
  SImpl() { ::InitializeCriticalSection(&section); }
  ~SImpl() { ::DeleteCriticalSection(&section); }
};

CRecursiveLock::CRecursiveLock() : m_pImpl(std::make_unique<SImpl>()) {}
CRecursiveLock::~CRecursiveLock() = default;
void CRecursiveLock::Lock() { ::EnterCriticalSection(&m_pImpl->section); }
void CRecursiveLock::Unlock() { ::LeaveCriticalSection(&m_pImpl->section); }

}  // namespace ZENIT::PLATFORM
