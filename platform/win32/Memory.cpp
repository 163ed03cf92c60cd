#include "platform/Memory.h"

#include <cstdlib>

namespace ZENIT::PLATFORM {

// Large pages on Windows need a privilege that ordinary users lack and memory set aside when
// allocating, not a hint afterwards: there is nothing to ask for.
void AdviseHugePages(void*, size_t) noexcept {}

// Windows maps committed pages on first touch whatever is asked: ordinary memory does as well.
void* AllocatePrefaulted(size_t nBytes) noexcept { return nBytes == 0 ? nullptr : std::malloc(nBytes); }

void FreePrefaulted(void* pBuffer, size_t) noexcept { std::free(pBuffer); }

// The heap's memory: nothing to offer back page by page.
void OfferPages(void*, size_t) noexcept {}

}  // namespace ZENIT::PLATFORM
