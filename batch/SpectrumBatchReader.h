#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "batch/OrderedWork.h"

namespace ZENIT::CORVANEACCESS {
class ISpectra;
}

namespace ZENIT::BATCH {

// One spectrum of a batch read: its place, kind and the arrays of the data mode asked for.
struct SBatchSpectrum {
  int32_t nIndex = 0;         // 0-based, as the access layer counts
  int32_t nMsmsLevel = 0;     // precursor stages: 0 for a full scan
  double dRetentionTime = 0;  // seconds
  std::vector<double> vecParents;
  bool bHasData = false;      // false: the spectrum has no data of the mode (arrays empty)
  std::vector<double> vecMz;
  std::vector<double> vecIntensity;
  // What a reduce step (see Read) made of the arrays on the worker thread; empty otherwise.
  std::vector<double> vecReduced;
  // Where each of vecReduced's values belongs, for a reduce step that keeps only some of a row of
  // values (the others being 0); empty otherwise.
  std::vector<uint32_t> vecReducedAt;
};

// Reads a range of spectra of one analysis on a pool of threads and hands them out in index
// order on the calling thread: the access layer's spectra, decoded on every core. Each worker
// opens the analysis for itself, as the access layer wants one object per thread; memory is a
// few profiles (or some dozens of peak lists) per worker however long the range. The access
// layer's exceptions propagate unchanged, in index order (see RunInOrder). An object serves one
// Read at a time.
class CSpectrumBatchReader {
public:
  explicit CSpectrumBatchReader(std::string strPath, int nThreads = DefaultThreadCount());
  // As above, the first worker reading through the caller's open spectra object instead of an
  // analysis of its own (it saves an open). The caller does not use the object while a Read runs.
  CSpectrumBatchReader(std::string strPath, int nThreads, CORVANEACCESS::ISpectra* pLentSpectra);

  // Spectra nFirst <= i < nEnd of data mode nMode (1 line, 2 profile; see ISpectra), each handed
  // to fnVisit, which must not keep the reference. An index the analysis does not have comes out
  // without data.
  void Read(int32_t nFirst, int32_t nEnd, int nMode, const std::function<void(const SBatchSpectrum&)>& fnVisit) const;
  // The spectra at the given indices, handed out in the order given (a selection, say one MS
  // level, without decoding the others).
  void Read(const std::vector<int32_t>& vecIndices, int nMode,
            const std::function<void(const SBatchSpectrum&)>& fnVisit) const;
  // As above, with fnReduce run on the worker thread on each spectrum as soon as it is read and
  // before it is handed out: work that grows with the arrays (sums, window matching) is spread
  // over the cores with the decoding. fnReduce may fill vecReduced and change or drop the arrays;
  // it is called from several threads at once and must only read shared state.
  void Read(const std::vector<int32_t>& vecIndices, int nMode, const std::function<void(SBatchSpectrum&)>& fnReduce,
            const std::function<void(const SBatchSpectrum&)>& fnVisit) const;

  int GetThreadCount() const noexcept { return m_nThreads; }

private:
  void ReadItems(int64_t nCount, const std::function<int32_t(int64_t)>& fnIndexOf, int nMode,
                 const std::function<void(SBatchSpectrum&)>& fnReduce,
                 const std::function<void(const SBatchSpectrum&)>& fnVisit) const;

  std::string m_strPath;
  int m_nThreads;
  CORVANEACCESS::ISpectra* m_pLentSpectra = nullptr;
};

}  // namespace ZENIT::BATCH
