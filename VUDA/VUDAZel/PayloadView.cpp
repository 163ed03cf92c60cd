/*
 * Builds and throws the rejection for CPayloadView: the operation's name, a space, then the
 * reason, as CVUDAZrlException with code VUDAERR_ZRL_READ at the caller's line.
 */
#include "VUDA/VUDAZel/PayloadView.h"

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"

namespace ZENIT::VUDA::ZEL {

void CPayloadView::Reject(const std::string& strWhy, PLATFORM::SourceLocation where) const {
  throw CVUDAZrlException(std::string(m_szOperation) + " " + strWhy, m_szSourceUnit,
                          static_cast<int32_t>(where.line()), VUDAERR_ZRL_READ);
}

void CPayloadView::RejectRange(uint64_t nOffset, uint64_t nLength, const char* szWhat,
                               PLATFORM::SourceLocation where) const {
  // Names the range and the payload size, for example "header word at bytes 80+4 lies outside the
  // payload of 64 bytes".
  Reject(std::string(szWhat) + " at bytes " + std::to_string(nOffset) + "+" + std::to_string(nLength) +
             " lies outside the payload of " + std::to_string(m_nSize) + " bytes",
         where);
}

}  // namespace ZENIT::VUDA::ZEL
