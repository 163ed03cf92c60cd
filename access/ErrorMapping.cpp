/*
 * Turns a failed VUDA result record into the matching access-layer exception, and leaves any code
 * it does not map for the caller to handle.
 */
#include "access/ErrorMapping.h"

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "access/AccessConstants.h"

namespace ZENIT::CORVANEACCESS {

void RaiseMappedError(const VUDA::CRetCode& retCode, const char* pszFunction, const std::string& strPath) {
  if (!retCode.HasError()) return;
  switch (retCode.GetErrorCode()) {
    case VUDA::VUDAERR_FACTORY: throw RIXONoAnalysisException(pszFunction, strPath);
    // An integrity failure and a file that will not open both count as corrupt, not as an absent
    // analysis.
    case VUDA::VUDAERR_INTEGRITY:
    case VUDA::VUDAERR_FILE_OPEN: throw RIXOAnalysisCorruptException(ERROR_KIND_CORRUPT, pszFunction, strPath);
    case VUDA::VUDAERR_METHOD_NOT_FOUND:
      throw RIXOAnalysisCorruptException(ERROR_KIND_SEEMS_CORRUPT, pszFunction, strPath);
    default: return;
  }
}

}  // namespace ZENIT::CORVANEACCESS
