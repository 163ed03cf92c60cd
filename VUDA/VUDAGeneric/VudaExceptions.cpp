/*
 * Out-of-line members of the exception family. The root stores its message, source unit, line and
 * code, and it copies and throws itself as its own class. The factory and file exceptions supply
 * their fixed standard message.
 */
#include "VUDA/VUDAGeneric/VudaExceptions.h"

#include <utility>

#include "VUDA/VUDAGeneric/VudaMessages.h"

namespace ZENIT::VUDA {

CVUDABaseException::CVUDABaseException(std::string strMessage, std::string strSourceFile,
                                       int32_t nLine, int32_t nErrorCode)
    : m_strMessage(std::move(strMessage)),
      m_strSourceFile(std::move(strSourceFile)),
      m_nLine(nLine),
      m_nErrorCode(nErrorCode) {}

std::unique_ptr<CVUDABaseException> CVUDABaseException::Clone() const {
  return std::make_unique<CVUDABaseException>(*this);
}

// Throws a copy by value. The template's override replaces this in every derived class, so a
// thrown derived exception is not sliced to the root.
void CVUDABaseException::Raise() const { throw *this; }

CVUDAFactoryException::CVUDAFactoryException(std::string strSourceFile, int32_t nLine,
                                             int32_t nErrorCode)
    : CVUDAExceptionT(MSG_FACTORY_ERROR, std::move(strSourceFile), nLine, nErrorCode) {}

CVUDAFileException::CVUDAFileException(std::string strPath, std::string strSourceFile,
                                       int32_t nLine, int32_t nErrorCode)
    : CVUDAExceptionT(MSG_FILE_BASE_EXCEPTION, std::move(strSourceFile), nLine, nErrorCode),
      m_strPath(std::move(strPath)) {}

}  // namespace ZENIT::VUDA
