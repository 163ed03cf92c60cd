/*
 * Builds the message once from the operation, path and system text, e.g. "Cannot seek in 'a.bin':
 * <text>".
 */
#include "platform/PlatformFileException.h"

namespace ZENIT::PLATFORM {

namespace {
std::string ComposeMessage(int nOsError, const std::string& strPath, const std::string& strOperation) {
  return strOperation + " '" + strPath + "': " + OsErrorText(nOsError);
}
}  // namespace

// m_strMessage is initialised from what() after the base is built, so GetErrorMessage equals
// what().
CPlatformFileException::CPlatformFileException(int nOsError, const std::string& strPath,
                                               const std::string& strOperation)
    : std::runtime_error(ComposeMessage(nOsError, strPath, strOperation)),
      m_nOsError(nOsError),
      m_strPath(strPath),
      m_strMessage(what()) {}

}  // namespace ZENIT::PLATFORM
