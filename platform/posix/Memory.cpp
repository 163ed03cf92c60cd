/*
 * Wraps mmap and madvise for large buffers. AllocatePrefaulted maps private anonymous memory and
 * asks for it to be populated up front where MAP_POPULATE exists, and FreePrefaulted unmaps it.
 * The two advice calls do nothing where their flag is undefined and ignore madvise's result.
 */
#include "platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace ZENIT::PLATFORM {

void AdviseHugePages(void* pBuffer, size_t nBytes) noexcept {
#ifdef MADV_HUGEPAGE
  // madvise wants page-aligned ranges: the whole pages inside the buffer.
  const auto nPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto nStart = reinterpret_cast<uintptr_t>(pBuffer);
  // Rounds the start up and the end down to whole pages, which assumes a power-of-two page size.
  // With 4096-byte pages, 0x3000 bytes at 0x1010 give 0x2000..0x4000, two pages.
  const uintptr_t nFirst = (nStart + nPage - 1) & ~(nPage - 1);
  const uintptr_t nEnd = (nStart + nBytes) & ~(nPage - 1);
  if (pBuffer == nullptr || nEnd <= nFirst) return;
  madvise(reinterpret_cast<void*>(nFirst), nEnd - nFirst, MADV_HUGEPAGE);
#else
  (void)pBuffer;
  (void)nBytes;
#endif
}

void* AllocatePrefaulted(size_t nBytes) noexcept {
  if (nBytes == 0) return nullptr;
  int nFlags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_POPULATE
  nFlags |= MAP_POPULATE;
#endif
  void* p = mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, nFlags, -1, 0);
  // mmap reports failure as MAP_FAILED, not null; callers only ever see null.
  return p == MAP_FAILED ? nullptr : p;
}

void FreePrefaulted(void* pBuffer, size_t nBytes) noexcept {
  // nBytes should be the allocated length, so that the whole mapping goes.
  if (pBuffer != nullptr) munmap(pBuffer, nBytes);
}

void OfferPages(void* pBuffer, size_t nBytes) noexcept {
#ifdef MADV_FREE
  // The kernel may reclaim these pages lazily. Until it does their contents stay, and after that
  // reads give zeros.
  if (pBuffer != nullptr && nBytes > 0) madvise(pBuffer, nBytes, MADV_FREE);
#else
  (void)pBuffer;
  (void)nBytes;
#endif
}

}  // namespace ZENIT::PLATFORM
