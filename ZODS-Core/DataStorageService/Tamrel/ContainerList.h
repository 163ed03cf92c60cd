#pragma once
// The state behind the process-wide container list; CTamrel's list functions are its only users.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/TamrelConstants.h"
#include "platform/RecursiveLock.h"

namespace Tamrel {

class CTamrel;

// The shared containers and what goes with them. The re-entrant lock guards the slots, every
// reference count, every opening and closing of a handle and the open-file count. Created on
// first use; at process exit it destroys the containers still cached, which finishes what they
// were writing, and must not be used after that.
struct SContainerList {
  ZENIT::PLATFORM::CRecursiveLock lock;
  std::vector<CTamrel*> vecSlots;  // an empty slot is reused before the list grows
  size_t nOpenFiles = 0;
  size_t nOpenFileLimit = OPEN_FILE_LIMIT;
  std::optional<int64_t> oLastFlush;

  static SContainerList& Get();
  SContainerList() = default;
  ~SContainerList();
  SContainerList(const SContainerList&) = delete;
  SContainerList& operator=(const SContainerList&) = delete;
};

// Destroys a container after finishing what it writes; a failure of that reaches the caller, the
// object is gone either way.
void DestroyContainer(CTamrel* pTamrel);

}  // namespace Tamrel
