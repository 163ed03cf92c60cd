#include "VUDA/VUDAGeneric/RetCode.h"

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "platform/ThreadExit.h"

namespace ZENIT::VUDA {

const CVUDABaseException* CRetCode::GetVudaException() const noexcept {
  return dynamic_cast<const CVUDABaseException*>(m_spException.get());
}

int32_t CRetCode::GetErrorCode() const noexcept {
  const CVUDABaseException* pVuda = GetVudaException();
  return pVuda ? pVuda->GetErrorCode() : VUDAERR_NO_VUDA_CODE;
}

std::string CRetCode::GetErrorText() const {
  return m_spException ? std::string(m_spException->what()) : std::string();
}

CRetCode& GetCurrentRetCode() noexcept {
  // Only a plain pointer is thread_local: the object itself is given back through the platform
  // when the thread ends, which every runtime does in a safe order.
  thread_local CRetCode* pRetCode = nullptr;
  if (!pRetCode) {
    pRetCode = new CRetCode;
    PLATFORM::CallAtThreadExit([](void* pObject) { delete static_cast<CRetCode*>(pObject); }, pRetCode);
  }
  return *pRetCode;
}

void ResetCurrentRetCode() noexcept { GetCurrentRetCode().Clear(); }

}  // namespace ZENIT::VUDA
