#include "RPeakMatrices.h"

#include <R_ext/Rallocators.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "batch/SpectrumBatchReader.h"
#include "platform/Memory.h"

namespace ZENIT::RPKG {

namespace {

// Bytes kept free before the values of a block: its own record of how it was allocated, then
// R's vector header and R's copy of the allocator record (some 64 bytes on 64-bit builds).
constexpr size_t HEADROOM = 256;
constexpr size_t HEAD_BYTES = 16;
// Below a page of values, R's own small-vector pools serve better than a block of ours.
constexpr size_t ADOPT_FROM_BYTES = 4096;
// From this size on a block's pages are mapped at once (a profile); below, malloc's pools serve.
constexpr size_t PREFAULT_FROM_BYTES = 64 * 1024;

// The bytes mapped for a block, or 0 for one from malloc: kept in its first bytes for whoever
// frees it, R's collector among them.
struct SBlockHead {
  size_t nMapped = 0;
};

// Mapped blocks that R has freed, kept for the next read: the pages of a fresh block must be
// cleared by the kernel and entered one by one into the page tables, which for 1.6 GB of
// profiles costs a third of decoding them, while a kept block is written again at no cost. The
// access layer keeps its own arrays for the same reason. Kept are at most the bytes of the
// blocks the last read mapped (a workflow reading an analysis chunk by chunk, or again, then
// maps nothing new), offered back to the system, which takes them whenever it runs short of
// memory. Shared by the workers and R's collector under a lock held for a few steps.
class CKeptBlocks {
public:
  // A kept block of nBytes or a little more (a profile of some more points), or nullptr.
  char* Take(size_t nBytes) {
    const std::lock_guard guard(m_mutex);
    const auto it = m_mapKept.lower_bound(nBytes);
    if (it == m_mapKept.end() || it->first > nBytes + nBytes / 8) return nullptr;
    char* pBlock = it->second;
    m_nKeptBytes -= it->first;
    m_mapKept.erase(it);
    return pBlock;
  }
  // False when the block is not kept and is the caller's to free.
  bool Keep(char* pBlock, size_t nMapped) {
    {
      const std::lock_guard guard(m_mutex);
      if (m_nKeptBytes + nMapped > m_nKeepAtMost) return false;
      m_mapKept.emplace(nMapped, pBlock);
      m_nKeptBytes += nMapped;
    }
    PLATFORM::OfferPages(pBlock, nMapped);
    return true;
  }
  // After a read that mapped nBytes of blocks: keep as much, freeing what is kept beyond.
  void KeepAtMost(size_t nBytes) {
    std::vector<std::pair<size_t, char*>> vecFree;
    {
      const std::lock_guard guard(m_mutex);
      m_nKeepAtMost = nBytes;
      while (m_nKeptBytes > m_nKeepAtMost) {
        const auto it = std::prev(m_mapKept.end());
        vecFree.emplace_back(*it);
        m_nKeptBytes -= it->first;
        m_mapKept.erase(it);
      }
    }
    for (const auto& [nMapped, pBlock] : vecFree) PLATFORM::FreePrefaulted(pBlock, nMapped);
  }

private:
  std::mutex m_mutex;
  std::multimap<size_t, char*> m_mapKept;  // by mapped size
  size_t m_nKeptBytes = 0;
  size_t m_nKeepAtMost = 0;
};

CKeptBlocks& KeptBlocks() {
  // Never destroyed: R may free matrices while the library's statics are torn down.
  static CKeptBlocks* s_pKept = new CKeptBlocks;
  return *s_pKept;
}

void DeleteBlock(char* pBlock) noexcept {
  if (pBlock == nullptr) return;
  const size_t nMapped = reinterpret_cast<SBlockHead*>(pBlock)->nMapped;
  if (nMapped == 0) {
    std::free(pBlock);
    return;
  }
  bool bKept = false;
  try {
    bKept = KeptBlocks().Keep(pBlock, nMapped);
  } catch (...) {
    // No room to note it (memory exhausted): freed instead.
  }
  if (!bKept) PLATFORM::FreePrefaulted(pBlock, nMapped);
}

struct SDeleteBlock {
  void operator()(char* pBlock) const noexcept { DeleteBlock(pBlock); }
};
using TBlock = std::unique_ptr<char, SDeleteBlock>;

// pnMapped counts the bytes of the mapped blocks a read takes, kept or new.
TBlock NewBlock(size_t nBytes, std::atomic<size_t>* pnMapped = nullptr) {
  size_t nMapped = 0;
  void* p = nullptr;
  if (nBytes >= PREFAULT_FROM_BYTES) {
    if (char* pKept = KeptBlocks().Take(nBytes)) {
      p = pKept;
      nMapped = reinterpret_cast<SBlockHead*>(pKept)->nMapped;
    } else if ((p = PLATFORM::AllocatePrefaulted(nBytes)) != nullptr) {
      nMapped = nBytes;
    }
  }
  if (p == nullptr) p = std::malloc(nBytes);
  if (p == nullptr) throw std::bad_alloc();
  new (p) SBlockHead{nMapped};
  if (pnMapped != nullptr) *pnMapped += nMapped;
  return TBlock(static_cast<char*>(p));
}

// A spectrum's values as a worker laid them out: HEADROOM bytes, then n m/z values, then n
// intensities (the column-major order of an n x 2 matrix).
struct SLaidOut {
  TBlock block;
  size_t nPoints = 0;
  const double* Values() const { return reinterpret_cast<const double*>(block.get() + HEADROOM); }
};

// What the allocator gets a block from; it takes ownership when R asks for the memory.
struct SAdoption {
  TBlock block;
  size_t nValueBytes = 0;
};

void* AdoptBlock(R_allocator_t* pAllocator, size_t nSize) {
  auto* pAdoption = static_cast<SAdoption*>(pAllocator->data);
  if (nSize < pAdoption->nValueBytes) return nullptr;
  const size_t nHeader = nSize - pAdoption->nValueBytes;
  char* pBase = nullptr;
  void* pStart = nullptr;
  if (nHeader + HEAD_BYTES <= HEADROOM) {
    pBase = pAdoption->block.release();
    pStart = pBase + HEADROOM - nHeader;
  } else {
    // A header larger than the room left (another build of R): the values are copied once.
    pBase = static_cast<char*>(std::malloc(HEAD_BYTES + nSize));
    if (pBase == nullptr) return nullptr;
    new (pBase) SBlockHead{0};
    pStart = pBase + HEAD_BYTES;
    std::memcpy(pBase + HEAD_BYTES + nHeader, pAdoption->block.get() + HEADROOM, pAdoption->nValueBytes);
    pAdoption->block.reset();
  }
  // R keeps a copy of this record in front of the vector and hands it back to FreeBlock.
  pAllocator->data = pBase;
  return pStart;
}

void FreeBlock(R_allocator_t* pAllocator, void*) { DeleteBlock(static_cast<char*>(pAllocator->data)); }

SEXP SharedDimnames() {
  // One dimnames list shared by every matrix (R copies an attribute value before changing it),
  // kept from R's collector for the session.
  static SEXP dimnames = nullptr;
  if (dimnames == nullptr) {
    dimnames = Rcpp::List::create(R_NilValue, Rcpp::CharacterVector::create("mz", "intensity"));
    R_PreserveObject(dimnames);
  }
  return dimnames;
}

SEXP Shape(SEXP values, size_t nPoints) {
  Rcpp::Shield<SEXP> matrix(values);
  Rcpp::Shield<SEXP> dim(Rf_allocVector(INTSXP, 2));
  INTEGER(dim)[0] = static_cast<int>(nPoints);
  INTEGER(dim)[1] = 2;
  Rf_setAttrib(matrix, R_DimSymbol, dim);
  Rf_setAttrib(matrix, R_DimNamesSymbol, SharedDimnames());
  return matrix;
}

// The matrix of a laid-out spectrum. An R error inside (memory exhausted) becomes a C++
// exception here, so that the workers are stopped and joined before R's error goes on.
SEXP MatrixOf(SLaidOut& laidOut) {
  const size_t nValueBytes = 2 * laidOut.nPoints * sizeof(double);
  if (nValueBytes < ADOPT_FROM_BYTES) {
    const double* pValues = laidOut.Values();
    return Rcpp::unwindProtect([&] { return PeakMatrix(pValues, pValues + laidOut.nPoints, laidOut.nPoints); });
  }
  SAdoption adoption{std::move(laidOut.block), nValueBytes};
  R_allocator_t allocator{&AdoptBlock, &FreeBlock, nullptr, &adoption};
  const auto nLength = static_cast<R_xlen_t>(2 * laidOut.nPoints);
  return Rcpp::unwindProtect([&] { return Shape(Rf_allocVector3(REALSXP, nLength, &allocator), laidOut.nPoints); });
}

}  // namespace

SEXP PeakMatrix(const double* pMz, const double* pIntensity, size_t nPoints) {
  Rcpp::Shield<SEXP> matrix(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(2 * nPoints)));
  double* pValues = REAL(matrix);
  std::copy(pMz, pMz + nPoints, pValues);
  std::copy(pIntensity, pIntensity + nPoints, pValues + nPoints);
  return Shape(matrix, nPoints);
}

Rcpp::List ReadPeakMatrices(CRAnalysis& analysis, const std::vector<int32_t>& vecIndices, int nMode, int nThreads) {
  // Each spectrum once, in the order first asked.
  std::vector<int32_t> vecSlotOf(static_cast<size_t>(analysis.Count()), -1);
  std::vector<int32_t> vecUnique;
  std::vector<int32_t> vecSlots;
  vecSlots.reserve(vecIndices.size());
  for (int32_t nIndex : vecIndices) {
    int32_t& nSlot = vecSlotOf[static_cast<size_t>(nIndex)];
    if (nSlot < 0) {
      nSlot = static_cast<int32_t>(vecUnique.size());
      vecUnique.push_back(nIndex);
    }
    vecSlots.push_back(nSlot);
  }
  Rcpp::List matrices(vecUnique.size());
  if (nThreads <= 1) {
    // Through the open analysis into two reused vectors, as the access layer's own loop reads:
    // none of a batch read's fields and hand-offs, which cost as much as a short peak list.
    std::vector<double> vecMz, vecIntensity;
    for (size_t n = 0; n < vecUnique.size(); ++n) {
      vecMz.clear();
      vecIntensity.clear();
      const bool bHasData = analysis.Spectra().GetXYValuesForSpectrum(nMode, vecUnique[n], &vecMz, &vecIntensity);
      const size_t nPoints = bHasData ? std::min(vecMz.size(), vecIntensity.size()) : 0;
      matrices[static_cast<R_xlen_t>(n)] =
          Rcpp::unwindProtect([&] { return PeakMatrix(vecMz.data(), vecIntensity.data(), nPoints); });
    }
  } else {
    // Written by the worker that read the spectrum, each slot by one worker only, and read on
    // R's thread once the batch reader has handed that spectrum over.
    std::vector<SLaidOut> vecLaidOut(vecUnique.size());
    R_xlen_t nNext = 0;
    std::atomic<size_t> nMapped{0};
    const BATCH::CSpectrumBatchReader reader(analysis.Path(), nThreads, &analysis.Spectra());
    reader.Read(
        vecUnique, nMode,
        [&](BATCH::SBatchSpectrum& spectrum) {
          const size_t nPoints = std::min(spectrum.vecMz.size(), spectrum.vecIntensity.size());
          TBlock block = NewBlock(HEADROOM + 2 * nPoints * sizeof(double), &nMapped);
          auto* pValues = reinterpret_cast<double*>(block.get() + HEADROOM);
          std::copy_n(spectrum.vecMz.begin(), nPoints, pValues);
          std::copy_n(spectrum.vecIntensity.begin(), nPoints, pValues + nPoints);
          SLaidOut& laidOut = vecLaidOut[static_cast<size_t>(vecSlotOf[static_cast<size_t>(spectrum.nIndex)])];
          laidOut.block = std::move(block);
          laidOut.nPoints = nPoints;
        },
        [&](const BATCH::SBatchSpectrum& spectrum) {
          SLaidOut& laidOut = vecLaidOut[static_cast<size_t>(vecSlotOf[static_cast<size_t>(spectrum.nIndex)])];
          matrices[nNext++] = MatrixOf(laidOut);
          laidOut.block.reset();
        });
    KeptBlocks().KeepAtMost(nMapped.load());
  }
  if (vecUnique.size() == vecIndices.size()) return matrices;
  Rcpp::List result(vecIndices.size());
  for (size_t n = 0; n < vecSlots.size(); ++n)
    result[static_cast<R_xlen_t>(n)] = matrices[static_cast<R_xlen_t>(vecSlots[n])];
  return result;
}

}  // namespace ZENIT::RPKG
