/*
 * Keeps the what() text as a stored string built from the fields and rebuilt whenever the message
 * is replaced, so what() only hands out that string's buffer.
 */
#include "ZRL/ZRLGeneric/ZrlException.h"

#include <utility>

namespace ZENIT::ZRL::GENERIC {

CZrlException::CZrlException(int32_t nErrorNumber, std::string strMessage, std::string strSourceFile,
                             int32_t nLine, std::string strClassName)
    : m_nErrorNumber(nErrorNumber),
      m_strMessage(std::move(strMessage)),
      m_strSourceFile(std::move(strSourceFile)),
      m_nLine(nLine),
      m_strClassName(std::move(strClassName)) {
  ComposeWhat();
}

const char* CZrlException::what() const noexcept { return m_strWhat.c_str(); }

void CZrlException::SetMessageText(std::string strMessage) {
  m_strMessage = std::move(strMessage);
  ComposeWhat();
}

void CZrlException::ComposeWhat() {
  m_strWhat = m_strClassName + "::" + m_strMessage + " in line " + std::to_string(m_nLine) +
              " of file " + m_strSourceFile;
}

}  // namespace ZENIT::ZRL::GENERIC
