/*
 * Reads spectra of one analysis in parallel and hands them to a visitor in item order. Each Read
 * overload turns its range or index list into a count plus a function that maps each item number
 * to a spectrum index, then calls ReadItems. ReadItems gives RunInOrder three things: a factory
 * for a CWorkerAccess, a fill step that decodes one spectrum and runs the optional reduce step,
 * and a visit step. CWorkerAccess either opens and closes its own analysis or wraps the spectra
 * object the caller lent.
 */
#include "batch/SpectrumBatchReader.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "access/AccessConstants.h"
#include "access/AccessInterfaces.h"

namespace ZENIT::BATCH {

namespace {

using namespace CORVANEACCESS;

// One worker's own analysis and spectra objects, released whichever way the worker ends; or
// the spectra object a caller lent, which stays the caller's.
class CWorkerAccess {
public:
  // A null analysis tells the destructor to release nothing, so the lent object stays the
  // caller's.
  explicit CWorkerAccess(ISpectra& lent) : m_pAnalysis(nullptr), m_pSpectra(&lent) {}
  // The destructor does not run when a constructor throws, so a failed open cleans up here and
  // rethrows.
  explicit CWorkerAccess(const std::string& strPath) : m_pAnalysis(CreateAnalysisAccess(strPath)) {
    try {
      m_pSpectra = m_pAnalysis->GetSpectraInterface();
      // Indexes are refused until the count has been asked for.
      m_pSpectra->GetNumberOfSpectra();
    } catch (...) {
      m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
      DestroyAnalysisAccess(m_pAnalysis);
      throw;
    }
  }
  ~CWorkerAccess() {
    if (m_pAnalysis) {
      m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
      DestroyAnalysisAccess(m_pAnalysis);
    }
  }
  // The source is left with a null analysis, so only the moved-to object releases the access when
  // the factory returns it by value.
  CWorkerAccess(CWorkerAccess&& other) noexcept
      : m_pAnalysis(std::exchange(other.m_pAnalysis, nullptr)), m_pSpectra(std::exchange(other.m_pSpectra, nullptr)) {}
  CWorkerAccess(const CWorkerAccess&) = delete;
  CWorkerAccess& operator=(const CWorkerAccess&) = delete;
  CWorkerAccess& operator=(CWorkerAccess&&) = delete;

  ISpectra& Spectra() { return *m_pSpectra; }

private:
  IAnalysis* m_pAnalysis;
  ISpectra* m_pSpectra = nullptr;
};

}  // namespace

int DefaultThreadCount() noexcept {
  const unsigned nCores = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when the count is unknown; one thread is used then.
  return nCores == 0 ? 1 : static_cast<int>(nCores);
}

CSpectrumBatchReader::CSpectrumBatchReader(std::string strPath, int nThreads)
    : CSpectrumBatchReader(std::move(strPath), nThreads, nullptr) {}

CSpectrumBatchReader::CSpectrumBatchReader(std::string strPath, int nThreads, ISpectra* pLentSpectra)
    : m_strPath(std::move(strPath)), m_nThreads(nThreads < 1 ? 1 : nThreads), m_pLentSpectra(pLentSpectra) {}

void CSpectrumBatchReader::Read(int32_t nFirst, int32_t nEnd, int nMode,
                                const std::function<void(const SBatchSpectrum&)>& fnVisit) const {
  // An empty or reversed range returns before any analysis is opened.
  if (nEnd <= nFirst) return;
  // The count is taken in 64 bits, so nFirst = -2, nEnd = INT32_MAX gives INT32_MAX + 2 without
  // overflow. Item k maps to nFirst + k.
  ReadItems(int64_t{nEnd} - nFirst, [nFirst](int64_t nItem) { return nFirst + static_cast<int32_t>(nItem); }, nMode,
            {}, fnVisit);
}

void CSpectrumBatchReader::Read(const std::vector<int32_t>& vecIndices, int nMode,
                                const std::function<void(const SBatchSpectrum&)>& fnVisit) const {
  Read(vecIndices, nMode, {}, fnVisit);
}

void CSpectrumBatchReader::Read(const std::vector<int32_t>& vecIndices, int nMode,
                                const std::function<void(SBatchSpectrum&)>& fnReduce,
                                const std::function<void(const SBatchSpectrum&)>& fnVisit) const {
  ReadItems(static_cast<int64_t>(vecIndices.size()),
            [&vecIndices](int64_t nItem) { return vecIndices[static_cast<size_t>(nItem)]; }, nMode, fnReduce,
            fnVisit);
}

void CSpectrumBatchReader::ReadItems(int64_t nCount, const std::function<int32_t(int64_t)>& fnIndexOf, int nMode,
                                     const std::function<void(SBatchSpectrum&)>& fnReduce,
                                     const std::function<void(const SBatchSpectrum&)>& fnVisit) const {
  // With nothing lent, the flag starts true and every factory call opens its own analysis.
  // Otherwise exchange returns false only once, so exactly one call gets the lent object, even
  // when threads race.
  std::atomic<bool> bLentTaken{m_pLentSpectra == nullptr};
  RunInOrder<SBatchSpectrum>(
      nCount, m_nThreads,
      [&] { return bLentTaken.exchange(true) ? CWorkerAccess(m_strPath) : CWorkerAccess(*m_pLentSpectra); },
      [&](CWorkerAccess& access, int64_t nItem, SBatchSpectrum& spectrum) {
        ISpectra& spectra = access.Spectra();
        const int32_t nIndex = fnIndexOf(nItem);
        spectrum.nIndex = nIndex;
        spectrum.nMsmsLevel = spectra.GetMSMSLevel(nIndex);
        spectrum.dRetentionTime = spectra.GetRetentionTime(nIndex);
        spectrum.vecParents = spectra.GetParents(nIndex);
        spectrum.bHasData = spectra.GetXYValuesForSpectrum(nMode, nIndex, &spectrum.vecMz, &spectrum.vecIntensity);
        // Whatever the access call left in the arrays is dropped, so bHasData false always comes
        // with empty arrays.
        if (!spectrum.bHasData) {
          spectrum.vecMz.clear();
          spectrum.vecIntensity.clear();
        }
        // These are cleared so that with no reduce step the reduce fields are handed out empty, as
        // SBatchSpectrum documents.
        spectrum.vecReduced.clear();
        spectrum.vecReducedAt.clear();
        if (fnReduce) fnReduce(spectrum);
      },
      [&](int64_t, const SBatchSpectrum& spectrum) { fnVisit(spectrum); },
      // Peak lists are a few hundred points: many of them in flight cost little memory.
      nMode == CORVANEACCESS::SPECTRUM_MODE_LINE ? ORDERED_WORK_WINDOW_SMALL_ITEMS : ORDERED_WORK_WINDOW);
}

}  // namespace ZENIT::BATCH
