#include <cerrno>
#include <cstring>
#include <string>

#include "platform/PlatformFileException.h"
#include "platform/SystemErrors.h"

namespace ZENIT::PLATFORM {

namespace {

// The GNU strerror_r returns the text, which may or may not live in the buffer; the POSIX one
// (the browser build's C library) returns 0 and fills the buffer.
[[maybe_unused]] const char* ErrorText(const char* pText, const char*) { return pText; }
[[maybe_unused]] const char* ErrorText(int nResult, const char* pBuffer) { return nResult == 0 ? pBuffer : nullptr; }

}  // namespace

std::string OsErrorText(int nOsError) {
  char buffer[256];
  const char* pText = ErrorText(strerror_r(nOsError, buffer, sizeof buffer), buffer);
  return pText ? std::string(pText) : "error " + std::to_string(nOsError);
}

int NegativeSeekError() noexcept { return EINVAL; }

}  // namespace ZENIT::PLATFORM
