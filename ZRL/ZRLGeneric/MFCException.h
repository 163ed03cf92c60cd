#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "ZRL/ZRLGeneric/ZrlException.h"

namespace ZENIT::ZRL::GENERIC {

// Carries a platform failure (normally a ZENIT::PLATFORM::CPlatformFileException) into the
// library's exception family: its message is the wrapped failure's text, the error number -1,
// and the operating-system error code is kept apart (-1 when the failure had none).
class CMFCException : public CZrlException {
public:
  // Takes ownership of pException when bDelete is set and deletes it at once: the text is all
  // that is kept. A null pointer gives the message "<MFCException: NULL>".
  CMFCException(const std::exception* pException, bool bDelete, std::string strSourceFile = {},
                int32_t nLine = -1);

  int32_t GetOsError() const noexcept { return m_nOsError; }

  // The wrapped message is cut to this many characters.
  static constexpr size_t MAX_MESSAGE_LENGTH = 4999;

private:
  int32_t m_nOsError = -1;
};

}  // namespace ZENIT::ZRL::GENERIC
