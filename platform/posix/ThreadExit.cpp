#include "platform/ThreadExit.h"

#include <utility>
#include <vector>

namespace ZENIT::PLATFORM {

namespace {

// The C++ runtime here destroys thread_local objects reliably, the main thread's included.
class CThreadExitCalls {
public:
  ~CThreadExitCalls() {
    for (auto it = m_vecCalls.rbegin(); it != m_vecCalls.rend(); ++it) it->first(it->second);
  }
  void Add(void (*fnRelease)(void*), void* pObject) { m_vecCalls.emplace_back(fnRelease, pObject); }

private:
  std::vector<std::pair<void (*)(void*), void*>> m_vecCalls;
};

}  // namespace

void CallAtThreadExit(void (*fnRelease)(void*), void* pObject) {
  thread_local CThreadExitCalls calls;
  calls.Add(fnRelease, pObject);
}

}  // namespace ZENIT::PLATFORM
