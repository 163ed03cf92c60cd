/*
 * Keeps the process-wide container list as a function-local static, so it is built on the first
 * call to Get, and destroys each container still in a slot when that static is torn down at exit.
 */
#include "ZODS-Core/DataStorageService/Tamrel/ContainerList.h"

#include <memory>

#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelDiagnostics.h"

namespace Tamrel {

SContainerList& SContainerList::Get() {
  static SContainerList s_list;
  return s_list;
}

SContainerList::~SContainerList() {
  ZENIT::PLATFORM::CLockHolder hold(lock);
  for (CTamrel*& pTamrel : vecSlots) {
    if (pTamrel == nullptr) continue;
    CTamrel* pGone = pTamrel;
    // The slot is emptied before Close runs, so nothing reaching the list again under the
    // re-entrant lock finds the dying object.
    pTamrel = nullptr;
    try {
      DestroyContainer(pGone);
    } catch (...) {
      // Nobody is left to tell at exit.
    }
  }
}

void DestroyContainer(CTamrel* pTamrel) {
  // The unique_ptr deletes the object even when Close throws.
  const std::unique_ptr<CTamrel> pOwner(pTamrel);
  pOwner->Close();
}

}  // namespace Tamrel
