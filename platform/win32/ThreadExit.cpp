#include "platform/ThreadExit.h"

#include <windows.h>

#include <stdexcept>

namespace ZENIT::PLATFORM {

namespace {

struct SThreadExitCall {
  void (*fnRelease)(void*);
  void* pObject;
  SThreadExitCall* pNext;
};

// Fiber-local storage calls its callback with the thread's value when the thread ends, apart
// from the C++ runtime's thread_local storage and its order of teardown.
void WINAPI RunThreadExitCalls(void* pValue) {
  for (SThreadExitCall* pCall = static_cast<SThreadExitCall*>(pValue); pCall;) {
    SThreadExitCall* pNext = pCall->pNext;
    pCall->fnRelease(pCall->pObject);
    delete pCall;
    pCall = pNext;
  }
}

// The slot is freed with the module: the callback lives in this module's code, which a DLL
// (the automation server) takes away when it is unloaded while threads of its host go on.
// Freeing runs the callback for every thread's calls still pending.
class CThreadExitSlot {
public:
  CThreadExitSlot() : m_nSlot(FlsAlloc(RunThreadExitCalls)) {}
  ~CThreadExitSlot() {
    if (m_nSlot != FLS_OUT_OF_INDEXES) FlsFree(m_nSlot);
  }
  CThreadExitSlot(const CThreadExitSlot&) = delete;
  CThreadExitSlot& operator=(const CThreadExitSlot&) = delete;
  DWORD Get() const {
    if (m_nSlot == FLS_OUT_OF_INDEXES) throw std::runtime_error("no fiber-local storage slot is left");
    return m_nSlot;
  }

private:
  const DWORD m_nSlot;
};

DWORD ThreadExitSlot() {
  static const CThreadExitSlot slot;
  return slot.Get();
}

}  // namespace

void CallAtThreadExit(void (*fnRelease)(void*), void* pObject) {
  const DWORD nSlot = ThreadExitSlot();
  // Newest first, so objects are given back in the reverse order of their registration.
  auto* pCall = new SThreadExitCall{fnRelease, pObject, static_cast<SThreadExitCall*>(FlsGetValue(nSlot))};
  if (!FlsSetValue(nSlot, pCall)) {
    delete pCall;
    throw std::runtime_error("cannot store a thread's exit call");
  }
}

}  // namespace ZENIT::PLATFORM
