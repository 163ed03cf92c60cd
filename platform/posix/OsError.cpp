#include <cerrno>
#include <cstring>
#include <string>

#include "platform/PlatformFileException.h"
#include "platform/SystemErrors.h"

namespace ZENIT::PLATFORM {

std::string OsErrorText(int nOsError) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not live in the buffer.
  const char* pText = strerror_r(nOsError, buffer, sizeof buffer);
  return pText ? std::string(pText) : "error " + std::to_string(nOsError);
}

int NegativeSeekError() noexcept { return EINVAL; }

}  // namespace ZENIT::PLATFORM
