#pragma once
// The operating system's file failure, as the layers above see it: the OS error code, the
// system's own text for it, and the path that was being worked on.

#include <stdexcept>
#include <string>

namespace ZENIT::PLATFORM {

class CPlatformFileException : public std::runtime_error {
public:
  CPlatformFileException(int nOsError, const std::string& strPath, const std::string& strOperation);

  int GetOsError() const noexcept { return m_nOsError; }
  const std::string& GetPath() const noexcept { return m_strPath; }
  // "<operation> '<path>': <system text>"
  const std::string& GetErrorMessage() const noexcept { return m_strMessage; }

private:
  int m_nOsError;
  std::string m_strPath;
  std::string m_strMessage;
};

// The system's text for an OS error code (strerror on POSIX, FormatMessage on Windows).
std::string OsErrorText(int nOsError);

}  // namespace ZENIT::PLATFORM
