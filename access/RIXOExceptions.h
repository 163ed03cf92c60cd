#pragma once

#include <cstdint>
#include <string>

#include "access/AccessExport.h"

namespace ZENIT::CORVANEACCESS {

/// The only failures the access layer lets out. Each carries its error kind (ERROR_KIND_*), the
/// operation that failed, a finished English message naming the analysis path, and that path
/// (empty for the unexpected kind). Deliberately not a std::exception: callers catch these three
/// classes and nothing else reaches them.
class PELIDOR_ACCESS_API RIXOBaseException {
public:
  virtual ~RIXOBaseException() = default;

  int32_t GetErrorKind() const noexcept { return m_nErrorKind; }
  const std::string& GetFunction() const noexcept { return m_strFunction; }
  const std::string& GetErrorMessage() const noexcept { return m_strMessage; }
  const std::string& GetAnalysisPath() const noexcept { return m_strAnalysisPath; }

protected:
  RIXOBaseException(int32_t nErrorKind, const std::string& strFunction, const std::string& strPath);

private:
  int32_t m_nErrorKind;
  std::string m_strFunction;
  std::string m_strMessage;
  std::string m_strAnalysisPath;
};

/// Kind 0: the path holds no analysis that can be recognised.
class PELIDOR_ACCESS_API RIXONoAnalysisException : public RIXOBaseException {
public:
  RIXONoAnalysisException(const std::string& strFunction, const std::string& strPath);
};

/// Kind 1 (corrupt) or 2 (seems to be corrupt): the analysis file is there but cannot be read as
/// it should.
class PELIDOR_ACCESS_API RIXOAnalysisCorruptException : public RIXOBaseException {
public:
  RIXOAnalysisCorruptException(int32_t nErrorKind, const std::string& strFunction,
                               const std::string& strPath);
};

/// Kind 3: any other failure; names no path.
class PELIDOR_ACCESS_API RIXOUnexpectedException : public RIXOBaseException {
public:
  explicit RIXOUnexpectedException(const std::string& strFunction);
};

/// The message of an error kind: its template with every "%1", left to right, replaced by the path
/// as given. A replaced path is not searched again, and no separator is added or removed.
PELIDOR_ACCESS_API std::string FormatAccessMessage(int32_t nErrorKind, const std::string& strPath);

}  // namespace ZENIT::CORVANEACCESS
