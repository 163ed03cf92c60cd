/*
 * Builds a real CZelSpecCollection over an analysis file, but with CEntryFactory in place of both
 * spectrum factories, so every spectrum the collection hands out is a CEntrySpectrum holding the
 * index entry it was created from. CCollectionProbe acquires the container and reads the analysis
 * record, then passes the one factory object for both interfaces. CreateSpectrumData stores the
 * entry and CreateSpectrumProxy wraps the most recently stored one. The probe therefore reports
 * the right entry only when the collection calls the two in that order for each spectrum. Entry()
 * casts the returned spectrum back to read that entry.
 */
#pragma once
// Opens the spectrum collection of an analysis file with create interfaces that hand back each
// spectrum's index entry, so that tests see exactly what the collection built.

#include <memory>
#include <string>

#include "VUDA/VUDAGeneric/ISpectrum.h"
#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelContainerAccess.h"
#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"
#include "VUDA/VUDAZel/ZelRecords.h"
#include "VUDA/VUDAZel/ZelSpecCollection.h"

namespace ZENIT::VUDA::TEST {

// A spectrum that only carries the entry it was made from.
class CEntrySpectrum : public READ::ISpectrum {
public:
  // The entry is taken by value and moved in, so the spectrum owns its copy.
  explicit CEntrySpectrum(READ::SZelSpectrumIndexEntry entry) : m_entry(std::move(entry)) {}
  // Every interface method succeeds without writing its output; only m_entry carries information.
  CRetCode GetSpectrumID(int32_t&) override { return {}; }
  CRetCode GetTitle(std::string&) override { return {}; }
  CRetCode GetDateTime(ZRL::GENERIC::CDateTimeTZI&) override { return {}; }
  CRetCode GetTimeValue(ZRL::GENERIC::CDateTime&) override { return {}; }
  CRetCode GetPrecursors(std::vector<double>&) override { return {}; }
  CRetCode GetRetentionTime(double&) override { return {}; }
  CRetCode GetSpecData(std::shared_ptr<READ::ISpecData>&, int32_t) override { return {}; }
  CRetCode GetSpecData(std::shared_ptr<READ::ISpecData>&) override { return {}; }
  CRetCode GetCalibration(std::shared_ptr<READ::ISpecCalibration>&) override { return {}; }
  CRetCode GetCalibration(std::shared_ptr<READ::ISpecCalibration>&, const std::string&) override { return {}; }
  CRetCode GetVarTab(std::shared_ptr<READ::IVarTab>&) override { return {}; }
  CRetCode GetProcessed(std::shared_ptr<READ::IProcessedSpectrum>&) override { return {}; }

  READ::SZelSpectrumIndexEntry m_entry;
};

// Creates CEntrySpectrum objects in place of real spectra.
class CEntryFactory : public READ::IPrivatSpectrumZel, public READ::IPrivatProxiesZel {
public:
  // Keeps the entry for the proxy call that follows and returns an empty data handle, so no
  // spectrum data is read from the container.
  READ::CSharedZelSpectrumData CreateSpectrumData(const READ::CSharedTamrel&,
                                                  const READ::SZelSpectrumIndexEntry& entry) override {
    m_lastEntry = entry;
    return {};
  }
  std::shared_ptr<READ::ISpectrum> CreateSpectrumProxy(const READ::CSharedZelSpectrumData&) override {
    return std::make_shared<CEntrySpectrum>(m_lastEntry);
  }
  std::shared_ptr<READ::ISpecData> CreateSpecDataProxy(const READ::CSharedZelSpectrumData&, int32_t) override {
    return {};
  }

private:
  // Holds only one entry, shared between the data and proxy calls; a second CreateSpectrumData
  // before the proxy call overwrites it.
  READ::SZelSpectrumIndexEntry m_lastEntry;
};

// The collection of the analysis in a directory; construction throws what building it throws.
class CCollectionProbe {
public:
  explicit CCollectionProbe(const std::string& strDirectory) {
    const auto spTamrel = READ::AcquireContainer(strDirectory + "/" + READ::ZEL_FILE_NAME);
    // m_factory is declared before m_pCollection, so it already exists when passed in and is
    // destroyed after the collection.
    m_pCollection = std::make_unique<READ::CZelSpecCollection>(spTamrel, READ::ReadAnalysisRecord(*spTamrel),
                                                               m_factory, m_factory);
  }

  READ::CZelSpecCollection& Collection() { return *m_pCollection; }

  // The return code is ignored. If the call fails without writing, the result is -1.
  int32_t Count() {
    int32_t nCount = -1;
    m_pCollection->GetSpectrumCount(nCount);
    return nCount;
  }

  // A failed GetSpectrum, or a spectrum that is not a CEntrySpectrum, gives a default-constructed
  // entry instead of an error.
  READ::SZelSpectrumIndexEntry Entry(int32_t nIndex) {
    std::shared_ptr<READ::ISpectrum> spSpectrum;
    m_pCollection->GetSpectrum(spSpectrum, nIndex);
    const auto* pSpectrum = dynamic_cast<const CEntrySpectrum*>(spSpectrum.get());
    return pSpectrum ? pSpectrum->m_entry : READ::SZelSpectrumIndexEntry{};
  }

  // If Count() returns -1 or 0 the loop does not run and the vector is empty.
  std::vector<READ::SZelSpectrumIndexEntry> Entries() {
    std::vector<READ::SZelSpectrumIndexEntry> vecEntries;
    const int32_t nCount = Count();
    for (int32_t i = 0; i < nCount; ++i) vecEntries.push_back(Entry(i));
    return vecEntries;
  }

private:
  CEntryFactory m_factory;
  std::unique_ptr<READ::CZelSpecCollection> m_pCollection;
};

}  // namespace ZENIT::VUDA::TEST
