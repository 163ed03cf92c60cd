#pragma once
// Hints about how the process uses its memory.

#include <cstddef>

namespace ZENIT::PLATFORM {

// Asks that the pages of a large buffer about to be filled be backed by huge pages where the
// system offers them on request: filling gigabytes of fresh memory then takes a fault per 2 MiB
// instead of per 4 KiB. Only a hint: nothing changes where the system has no such pages, and the
// buffer's contents are never touched.
void AdviseHugePages(void* pBuffer, size_t nBytes) noexcept;

}  // namespace ZENIT::PLATFORM
