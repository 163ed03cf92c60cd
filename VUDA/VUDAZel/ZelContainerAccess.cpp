/*
 * Wraps a container from the process-wide list in a shared handle whose deleter gives it back to
 * the list instead of deleting it.
 */
#include "VUDA/VUDAZel/ZelContainerAccess.h"

#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"

namespace ZENIT::VUDA::READ {

CSharedTamrel AcquireContainer(const std::string& strFilePath) {
  Tamrel::CTamrel* pTamrel = Tamrel::CTamrel::GetTamrel(strFilePath, true);
  return CSharedTamrel(pTamrel, [](Tamrel::CTamrel* p) {
    Tamrel::CTamrel::ReleaseTamrel(p, true, false);
  });
}

}  // namespace ZENIT::VUDA::READ
