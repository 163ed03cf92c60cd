/*
 * Two gtest predicates check the error held in a CRetCode and return an AssertionResult whose
 * failure text says what was found instead. The template matches the exception class through
 * dynamic_cast and then the error code. The overload matches a VUDA exception's code and its whole
 * message, but not its class.
 */
#pragma once
// Checks of a returned CRetCode by exception class and code, shared by the Zel tests.

#include <gtest/gtest.h>

#include <string>

#include "VUDA/VUDAGeneric/RetCode.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"

namespace ZENIT::VUDA::TEST {

template <class TException>
::testing::AssertionResult HoldsError(const CRetCode& retCode, int32_t nCode) {
  // A success holds no exception, so the cast yields null and the check fails.
  const auto* pException = dynamic_cast<const TException*>(retCode.GetException().get());
  if (pException == nullptr)
    return ::testing::AssertionFailure() << "holds " << (retCode.HasError() ? retCode.GetErrorText() : "success")
                                         << ", not the expected class";
  if (pException->GetErrorCode() != nCode)
    return ::testing::AssertionFailure() << "code " << pException->GetErrorCode() << ", expected " << nCode;
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult HoldsError(const CRetCode& retCode, int32_t nCode, const std::string& strMessage) {
  const CVUDABaseException* pException = retCode.GetVudaException();
  if (pException == nullptr) return ::testing::AssertionFailure() << "no VUDA exception";
  // The message must equal what() character for character, not just contain strMessage.
  if (pException->GetErrorCode() != nCode || strMessage != pException->what())
    return ::testing::AssertionFailure() << "code " << pException->GetErrorCode() << " \"" << pException->what() << "\"";
  return ::testing::AssertionSuccess();
}

}  // namespace ZENIT::VUDA::TEST
