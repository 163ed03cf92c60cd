/*
 * Gives warnings and errors the same default handling: both end as the calling thread's current
 * return code. The reference overloads copy the exception first, because the reported object need
 * not outlive the call.
 */
#include "VUDA/VUDAGeneric/VUDAErrorHandler.h"

#include <stdexcept>

#include "VUDA/VUDAGeneric/RetCode.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"

namespace ZENIT::VUDA {

std::shared_ptr<const std::exception> CopyException(const std::exception& exception) {
  // Cloning keeps the most-derived VUDA class, so GetVudaException and GetErrorCode still work on
  // the stored copy.
  if (const auto* pVuda = dynamic_cast<const CVUDABaseException*>(&exception))
    return pVuda->Clone();
  // A plain std::exception copy would answer what() with "std::exception" and lose the cause.
  return std::make_shared<const std::runtime_error>(exception.what());
}

void CVUDAErrorHandler::HandleError(const std::shared_ptr<const std::exception>& spException) {
  GetCurrentRetCode().SetException(spException);
}

void CVUDAErrorHandler::HandleError(const std::exception& exception) {
  GetCurrentRetCode().SetException(CopyException(exception));
}

void CVUDAErrorHandler::HandleFatalError(const std::shared_ptr<const std::exception>& spException) {
  GetCurrentRetCode().SetException(spException);
}

void CVUDAErrorHandler::HandleFatalError(const std::exception& exception) {
  GetCurrentRetCode().SetException(CopyException(exception));
}

}  // namespace ZENIT::VUDA
