/*
 * Turns a standard exception into the library's exception by copying out its text. When it is a
 * platform file exception, its operating-system error code is copied too. The wrapped exception
 * can then be deleted at once.
 */
#include "ZRL/ZRLGeneric/MFCException.h"

#include <utility>

#include "platform/PlatformFileException.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

std::string MessageOf(const std::exception* pException, int32_t& nOsError) {
  if (pException == nullptr) return "<MFCException: NULL>";
  std::string strMessage;
  if (const auto* pFile = dynamic_cast<const PLATFORM::CPlatformFileException*>(pException)) {
    nOsError = pFile->GetOsError();
    strMessage = pFile->GetErrorMessage();
  } else if (const char* pszWhat = pException->what()) {
    strMessage = pszWhat;
  }
  // Empty what() text or an empty file-error message gets a fixed placeholder instead of an empty
  // message.
  if (strMessage.empty()) return "<unable to retrieve message text from MFC-Exception>";
  if (strMessage.size() > CMFCException::MAX_MESSAGE_LENGTH)
    strMessage.resize(CMFCException::MAX_MESSAGE_LENGTH);
  return strMessage;
}

}  // namespace

CMFCException::CMFCException(const std::exception* pException, bool bDelete,
                             std::string strSourceFile, int32_t nLine)
    : CZrlException(-1, std::string(), std::move(strSourceFile), nLine, "MFCException") {
  // Runs in the body, after m_nOsError has its default of -1, so -1 stays unless a platform file
  // exception supplies a code.
  SetMessageText(MessageOf(pException, m_nOsError));
  if (bDelete) delete pException;
}

}  // namespace ZENIT::ZRL::GENERIC
