#pragma once
// A re-entrant lock (a critical section on Windows) and its scoped holder.

#include <memory>

namespace ZENIT::PLATFORM {

class CRecursiveLock {
public:
  CRecursiveLock();
  ~CRecursiveLock();
  CRecursiveLock(const CRecursiveLock&) = delete;
  CRecursiveLock& operator=(const CRecursiveLock&) = delete;

  void Lock();
  void Unlock();

private:
  struct SImpl;
  std::unique_ptr<SImpl> m_pImpl;
};

class CLockHolder {
public:
  explicit CLockHolder(CRecursiveLock& lock) : m_lock(lock) { m_lock.Lock(); }
  ~CLockHolder() { m_lock.Unlock(); }
  CLockHolder(const CLockHolder&) = delete;
  CLockHolder& operator=(const CLockHolder&) = delete;

private:
  CRecursiveLock& m_lock;
};

}  // namespace ZENIT::PLATFORM
