// CTamrel's process-wide container list: handing containers out and back, and the housekeeping
// that keeps handles few and the cache bounded.

#include <algorithm>
#include <utility>

#include "ZODS-Core/DataStorageService/Tamrel/ContainerList.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelDiagnostics.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelEnvironment.h"

namespace Tamrel {

using ZENIT::PLATFORM::CLockHolder;

// Hands out the listed container for a path, or opens and lists a new one, always under the list
// lock. Paths are compared case-insensitively. A slot freed earlier in the scan is reused before
// the list grows.
CTamrel* CTamrel::GetTamrel(const std::string& strPath, bool bMustExist, EAccess eAccess) {
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  // The reference is counted before ClearOldest runs, so the sweep cannot destroy the container
  // being handed out.
  const auto HandOut = [](CTamrel* pTamrel) {
    pTamrel->m_nReferenceCount++;
    pTamrel->Touch();
    ClearOldest();
    return pTamrel;
  };
  std::optional<size_t> oFreeSlot;
  for (size_t i = 0; i < list.vecSlots.size(); ++i) {
    CTamrel* pTamrel = list.vecSlots[i];
    if (pTamrel == nullptr) {
      // When there are several empty slots, the last one seen is the one used.
      oFreeSlot = i;
      continue;
    }
    if (!ZENIT::ZRL::GENERIC::EqualPathsNoCase(pTamrel->m_strPath, strPath)) continue;
    // A writable container serves readers as well; a reading one cannot be written through.
    const bool bServes = eAccess == EAccess::ReadOnly || pTamrel->IsWritable();
    if (pTamrel->m_nReferenceCount > 0) {
      // A container still in use cannot be reopened for writing, so a writer asking for one opened
      // read-only fails with TAMREL_ERR_READ_ONLY.
      if (!bServes) pTamrel->Throw(TAMREL_ERR_READ_ONLY, "in use for reading", __LINE__);
      return HandOut(pTamrel);
    }
    // An idle container is reused only if it serves the requested access and WasChangedWithoutUs
    // reports no change. Otherwise it is unlisted and destroyed, and its slot is reused below.
    if (bServes && !pTamrel->WasChangedWithoutUs()) return HandOut(pTamrel);
    list.vecSlots[i] = nullptr;
    oFreeSlot = i;
    try {
      DestroyContainer(pTamrel);
    } catch (...) {
      // The file is read anew below whatever became of the old object.
    }
  }

  // If construction throws, nothing is listed, and a slot emptied above stays empty.
  auto pTamrel = std::make_unique<CTamrel>(strPath, bMustExist, eAccess);
  if (pTamrel->IsRepaired()) {
    // Read the repaired file as any later reader will, to see that the repair holds.
    pTamrel.reset();
    pTamrel = std::make_unique<CTamrel>(strPath, bMustExist, eAccess);
    // The repair counts as successful only if the second open needs no repair and reports a good
    // checksum. Either way the second object is the one handed out.
    if (!pTamrel->IsRepaired() && pTamrel->IsChecksumGood())
      LogInformation("auto-repair of tamrel in " + strPath + " succeeded!");
    else
      LogProblem("attempt to auto-repair tamrel in " + strPath + " failed!");
  }
  CTamrel* pNew = pTamrel.release();
  if (oFreeSlot) {
    list.vecSlots[*oFreeSlot] = pNew;
  } else {
    try {
      list.vecSlots.push_back(pNew);
    } catch (...) {
      // The object is not yet owned by the list, so it is freed here before the error is passed
      // on.
      delete pNew;
      throw;
    }
  }
  return HandOut(pNew);
}

void CTamrel::ReleaseTamrel(CTamrel* pTamrel, bool bDestroy, bool bCloseFile) noexcept {
  if (pTamrel == nullptr) return;
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  try {
    // Releasing at count 0 is logged, and the count is raised to 1 so that the decrement below
    // gives 0 rather than wrapping.
    if (pTamrel->m_nReferenceCount == 0) {
      LogProblem("CTamrel::ReleaseTamrel(" + pTamrel->m_strPath + "): Reference Count is 0!");
      pTamrel->m_nReferenceCount = 1;
    }
    // Destruction needs both the last reference and bDestroy. In every other case bCloseFile
    // closes only the file handle, even while other holders keep the container.
    if (--pTamrel->m_nReferenceCount == 0 && bDestroy) {
      const auto it = std::find(list.vecSlots.begin(), list.vecSlots.end(), pTamrel);
      if (it != list.vecSlots.end()) *it = nullptr;
      else LogProblem("CTamrel::ReleaseTamrel(): Tamrel not in my list!");
      DestroyContainer(pTamrel);
    } else if (bCloseFile) {
      pTamrel->CloseFile();
    }
  } catch (const std::exception& e) {
    LogProblem("CTamrel::ReleaseTamrel(" + pTamrel->m_strPath + "): " + e.what());
  } catch (...) {
    LogProblem("CTamrel::ReleaseTamrel(): unknown exception");
  }
  // The sweep also runs when the release failed, because this method is noexcept and catches
  // everything above.
  ClearOldest();
}

// Sweeps every listed container by idle time, now minus its last access. For example, with now at
// 500 and last access at 100, idle is 400. A file idle longer than FILE_IDLE_SECONDS is closed. An
// unreferenced container idle longer than CACHE_IDLE_SECONDS is unlisted and destroyed.
void CTamrel::ClearOldest() noexcept {
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  const int64_t nNow = GetRuntimeSeconds();
  for (CTamrel*& pTamrel : list.vecSlots) {
    if (pTamrel == nullptr) continue;
    try {
      // The path is copied first so the log lines can still name it after the object is destroyed.
      const std::string strPath = pTamrel->m_strPath;
      try {
        const int64_t nIdle = nNow - pTamrel->m_nLastAccess.load();
        if (pTamrel->IsFileOpen() && nIdle > FILE_IDLE_SECONDS) pTamrel->CloseFile();
        if (pTamrel->m_nReferenceCount == 0 && nIdle > CACHE_IDLE_SECONDS) {
          // std::exchange clears the slot through the reference before destruction, so a failed
          // destroy never leaves a dangling pointer listed.
          CTamrel* pGone = std::exchange(pTamrel, nullptr);
          try {
            DestroyContainer(pGone);
          } catch (...) {
            LogProblem("CTamrel::ClearOldest: Exception 1 " + strPath);
          }
        }
      } catch (...) {
        LogProblem("CTamrel::ClearOldest: Exception 2 " + strPath);
      }
    } catch (...) {
      // Not even the log line could be made; the next container is looked at all the same.
    }
  }
}

// Frees one file handle. If the idle sweep already lowered the open count, that is enough.
// Otherwise the open files are tried from least recently used onward, and the loop stops at the
// first one CloseFile reports as closed.
void CTamrel::CloseOldestFile() noexcept {
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  const size_t nOpenBefore = list.nOpenFiles;
  ClearOldest();
  if (list.nOpenFiles < nOpenBefore) return;
  try {
    std::vector<CTamrel*> vecOpen;
    for (CTamrel* pTamrel : list.vecSlots)
      if (pTamrel != nullptr && pTamrel->IsFileOpen()) vecOpen.push_back(pTamrel);
    // Oldest first; one that a read or write keeps busy is passed by for the next.
    std::sort(vecOpen.begin(), vecOpen.end(), [](const CTamrel* a, const CTamrel* b) {
      return a->GetLastAccessTime() < b->GetLastAccessTime();
    });
    for (CTamrel* pTamrel : vecOpen) {
      try {
        if (pTamrel->CloseFile()) return;
      } catch (const std::exception& e) {
        LogProblem("CTamrel::CloseOldestFile: " + pTamrel->m_strPath + ": " + e.what());
      }
    }
  } catch (...) {
    // Without a closed file the next one is opened all the same.
  }
}

void CTamrel::FlushFiles() noexcept {
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  const int64_t nNow = GetRuntimeSeconds();
  // Flushing is throttled to one pass per FLUSH_INTERVAL_SECONDS; the very first call always
  // passes because oLastFlush is empty.
  if (list.oLastFlush && nNow - *list.oLastFlush < FLUSH_INTERVAL_SECONDS) return;
  // The time is recorded before flushing, so failed flushes are not retried until the next
  // interval.
  list.oLastFlush = nNow;
  for (CTamrel* pTamrel : list.vecSlots) {
    // Only containers that are writing and have an open file are flushed.
    if (pTamrel == nullptr || !pTamrel->IsFileOpen() || !pTamrel->m_bWriting.load()) continue;
    try {
      // Closing takes the list lock as well, so the handle stays open while it is flushed.
      pTamrel->m_file.Flush();
    } catch (...) {
      try {
        LogProblem("CTamrel::FlushFiles: Exception flushing " + pTamrel->m_strPath);
      } catch (...) {
      }
    }
  }
}

// Stays empty until the first flushing pass.
std::optional<int64_t> CTamrel::GetLastFlushTime() noexcept {
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  return list.oLastFlush;
}

size_t CTamrel::GetOpenFileCount() noexcept {
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  return list.nOpenFiles;
}

size_t CTamrel::GetListedCount() noexcept {
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  return static_cast<size_t>(std::count_if(list.vecSlots.begin(), list.vecSlots.end(),
                                           [](const CTamrel* p) { return p != nullptr; }));
}

size_t CTamrel::SetOpenFileLimit(size_t nLimit) noexcept {
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  // Returns the previous limit, so a caller can restore it later.
  return std::exchange(list.nOpenFileLimit, nLimit);
}

uint32_t CTamrel::GetReferenceCount() const noexcept {
  // The count changes only under the list lock, so it is read under the same lock.
  CLockHolder hold(SContainerList::Get().lock);
  return m_nReferenceCount;
}

}  // namespace Tamrel
