/*
 * Builds the access-layer exceptions. Each constructor fixes the error kind and passes it to the
 * base class, which formats the finished message once, from that kind's template and the path, so
 * the getters only return stored strings.
 */
#include "access/RIXOExceptions.h"

#include <string_view>

#include "access/AccessConstants.h"

namespace ZENIT::CORVANEACCESS {

namespace {

// An unknown kind falls back to the unexpected template, so every kind value yields some message.
std::string_view MessageTemplate(int32_t nErrorKind) noexcept {
  switch (nErrorKind) {
    case ERROR_KIND_NO_ANALYSIS: return MESSAGE_NO_ANALYSIS;
    case ERROR_KIND_CORRUPT: return MESSAGE_CORRUPT;
    case ERROR_KIND_SEEMS_CORRUPT: return MESSAGE_SEEMS_CORRUPT;
    default: return MESSAGE_UNEXPECTED;
  }
}

}  // namespace

std::string FormatAccessMessage(int32_t nErrorKind, const std::string& strPath) {
  const std::string_view svTemplate = MessageTemplate(nErrorKind);
  std::string strMessage;
  size_t nFrom = 0;
  // Each pass copies the text before the placeholder, then the path, and searches again from just
  // past the placeholder. For example, "A " placeholder " B" with path "p" gives "A p B".
  for (size_t nAt = svTemplate.find(PATH_PLACEHOLDER); nAt != std::string_view::npos;
       nAt = svTemplate.find(PATH_PLACEHOLDER, nFrom)) {
    strMessage.append(svTemplate.substr(nFrom, nAt - nFrom));
    strMessage.append(strPath);
    nFrom = nAt + PATH_PLACEHOLDER.size();
  }
  // This is the tail after the last placeholder, or the whole template when it has none.
  strMessage.append(svTemplate.substr(nFrom));
  return strMessage;
}

RIXOBaseException::RIXOBaseException(int32_t nErrorKind, const std::string& strFunction,
                                     const std::string& strPath)
    : m_nErrorKind(nErrorKind),
      m_strFunction(strFunction),
      m_strMessage(FormatAccessMessage(nErrorKind, strPath)),
      m_strAnalysisPath(strPath) {}

RIXONoAnalysisException::RIXONoAnalysisException(const std::string& strFunction,
                                                 const std::string& strPath)
    : RIXOBaseException(ERROR_KIND_NO_ANALYSIS, strFunction, strPath) {}

RIXOAnalysisCorruptException::RIXOAnalysisCorruptException(int32_t nErrorKind,
                                                           const std::string& strFunction,
                                                           const std::string& strPath)
    : RIXOBaseException(nErrorKind, strFunction, strPath) {}

// The empty path leaves the stored path empty and puts empty text wherever a placeholder stands.
RIXOUnexpectedException::RIXOUnexpectedException(const std::string& strFunction)
    : RIXOBaseException(ERROR_KIND_UNEXPECTED, strFunction, std::string()) {}

}  // namespace ZENIT::CORVANEACCESS
