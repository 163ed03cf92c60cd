#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"
#include "VUDA/VUDAZel/ZelSpectrumIndexEntry.h"
#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"

namespace ZENIT::VUDA::READ {

// The spectra of one analysis: an index entry per spectrum, built from the spectrum summaries at
// construction (which throws what reading them throws). While the analysis record says the
// acquisition is running, every count request first reads the container again and appends the
// spectra written since (only those whose blocks are all written); once the record says it
// stopped, the index never changes again.
// Spectra are handed out in index order from 0; each keeps a copy of its entry.
class CZelSpecCollection : public ISpecCollection {
public:
  CZelSpecCollection(CSharedTamrel spTamrel, const Tamrel::CAnalysisDataEntry& analysisRecord,
                     IPrivatSpectrumZel& spectrumFactory, IPrivatProxiesZel& proxiesFactory);

  CRetCode GetSpectrum(std::shared_ptr<ISpectrum>& spSpectrum, int32_t nIndex) override;
  // Container and foundation failures of the refresh propagate as exceptions.
  CRetCode GetSpectrumCount(int32_t& nCount) override;
  CRetCode GetCollectionKind(int32_t& nKind) override;

private:
  void BuildIndex();
  uint32_t FindModuleKey() const;
  int32_t ReadSummaryFormat() const;
  void AppendSummary(const ZRL::GENERIC::CBinary& binSummary);
  void RefreshRunningAcquisition();
  // Lists the summary blocks of the kind learnt (or finds which kind there is), from where the
  // last listing stopped, and appends the spectra that are whole.
  void AppendNewSummaries();
  size_t CompleteSummaries(const Tamrel::CTamrel::SIDsFrom& ids) const;
  bool IsNewestSpectrumWhole(const Tamrel::CTamrel::SIDsFrom& ids) const;
  uint32_t SpectrumNumberOfSummary(uint32_t nSummaryId, size_t nPosition) const;
  uint32_t FindItem(uint32_t nSpectrumNumber, uint32_t nItem) const;
  Tamrel::CTamrel::CSearchOptions SummaryKey(bool bOldBlocks) const;

  // A spectrum as the collection keeps it, a fixed record: what its summary said, its precursors
  // a range of m_vecPrecursors. Analysis ID and module key are the collection's own, the same for
  // every spectrum. A million spectra kept as index entries each held those keys and a vector.
  struct SCompactEntry {
    double dRetentionTime = 0.0;
    uint32_t nSpectrumNumber = 0;
    uint32_t nPrecursorCount = 0;
    uint64_t nPrecursorBegin : 62 = 0;
    uint64_t bProfileOnly : 1 = 0;
    uint64_t bSummaryComplete : 1 = 0;
  };
  // The index entry a spectrum object keeps a copy of.
  SZelSpectrumIndexEntry EntryAt(size_t nIndex) const;
  void KeepFirst(size_t nCount);

  Tamrel::CAnalysisDataEntry m_analysisRecord;
  CSharedTamrel m_spTamrel;
  int32_t m_nSpectrumCount = 0;
  std::vector<SCompactEntry> m_vecIndex;
  std::vector<double> m_vecPrecursors;
  IPrivatSpectrumZel* m_pSpectrumFactory;
  IPrivatProxiesZel* m_pProxiesFactory;

  // Learnt while building the index: the keys every spectrum is stored under, the summary
  // format, and which summary blocks the analysis has (none yet: both kinds are looked for).
  uint32_t m_nModuleKey = 0;
  int32_t m_nSummaryFormat = 0;
  bool m_bSummaryBlocksKnown = false;
  bool m_bOldSummaryBlocks = false;
  // Where the listing of summary blocks got to: each refresh lists only the sessions after the
  // finished ones it has listed, so that following an acquisition costs what was added.
  Tamrel::CTamrel::SIDCursor m_summaryCursor;
};

}  // namespace ZENIT::VUDA::READ
