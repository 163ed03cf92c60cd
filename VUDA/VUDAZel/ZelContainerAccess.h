#pragma once

#include <string>

#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"

namespace ZENIT::VUDA::READ {

// The container of an analysis file from the process-wide container list, opened for shared
// reading if it is not listed yet. The handle's count is its own: when the last copy goes, the
// container is given back to the list, which destroys it at once. Throws what opening throws.
CSharedTamrel AcquireContainer(const std::string& strFilePath);

}  // namespace ZENIT::VUDA::READ
