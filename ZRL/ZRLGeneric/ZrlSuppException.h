#pragma once

#include <cstdint>
#include <string>

#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlException.h"

namespace ZENIT::ZRL::GENERIC {

// A failure of the foundation library named by a library error code (EZrlErrorCode). The
// message is fixed by the code, with the parameter text filled in where the code takes one;
// the error number of the base is -1.
class CZrlSuppException : public CZrlException {
public:
  explicit CZrlSuppException(uint32_t nCode, const std::string& strParameter = {},
                             std::string strSourceFile = {}, int32_t nLine = -1);

  uint32_t GetLibraryErrorCode() const noexcept { return m_nLibraryErrorCode; }

  // The message that a code and parameter text make.
  static std::string MessageForCode(uint32_t nCode, const std::string& strParameter);

private:
  uint32_t m_nLibraryErrorCode;
};

}  // namespace ZENIT::ZRL::GENERIC
