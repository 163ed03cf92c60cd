#include "platform/Memory.h"

namespace ZENIT::PLATFORM {

// Large pages on Windows need a privilege that ordinary users lack and memory set aside when
// allocating, not a hint afterwards: there is nothing to ask for.
void AdviseHugePages(void*, size_t) noexcept {}

}  // namespace ZENIT::PLATFORM
