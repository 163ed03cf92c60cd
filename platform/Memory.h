#pragma once
// Hints about how the process uses its memory.

#include <cstddef>

namespace ZENIT::PLATFORM {

// Asks that the pages of a large buffer about to be filled be backed by huge pages where the
// system offers them on request: filling gigabytes of fresh memory then takes a fault per 2 MiB
// instead of per 4 KiB. Only a hint: nothing changes where the system has no such pages, and the
// buffer's contents are never touched.
void AdviseHugePages(void* pBuffer, size_t nBytes) noexcept;

// Memory for a buffer written whole at once (a spectrum's arrays handed to a caller): nBytes of
// fresh pages mapped in one call, instead of a fault per page as they are first written, which
// for gigabytes costs as much as the decoding that fills them. nullptr where the system will not
// map them: the caller then takes ordinary memory. Released by FreePrefaulted with the same size.
void* AllocatePrefaulted(size_t nBytes) noexcept;
void FreePrefaulted(void* pBuffer, size_t nBytes) noexcept;

// Tells the system that the contents of a buffer from AllocatePrefaulted are no longer needed
// while the buffer is kept for reuse: it may take the pages back when it runs short of memory
// (they are cleared pages again then), and until it does, writing the buffer again costs no
// fault and no clearing. Only a hint; the buffer stays valid either way.
void OfferPages(void* pBuffer, size_t nBytes) noexcept;

}  // namespace ZENIT::PLATFORM
