#include "VUDA/VUDAGeneric/RetCode.h"

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"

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
  thread_local CRetCode retCode;
  return retCode;
}

void ResetCurrentRetCode() noexcept { GetCurrentRetCode().Clear(); }

}  // namespace ZENIT::VUDA
