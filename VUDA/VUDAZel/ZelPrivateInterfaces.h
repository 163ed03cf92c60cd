#pragma once
// The create operations by which Zel objects make other Zel objects. CZelFactory implements all
// of them; objects deeper in the tree hold only these interfaces, so none of them constructs a
// concrete class of another unit.

#include <cstdint>
#include <memory>

#include "VUDA/VUDAZel/ZelSpectrumIndexEntry.h"

namespace Tamrel {
class CTamrel;
class CAnalysisDataEntry;
}  // namespace Tamrel

namespace ZENIT::VUDA::ZEL {
class CZelSpectrumData;
}  // namespace ZENIT::VUDA::ZEL

namespace ZENIT::VUDA::READ {

class ISample;
class ISpecCollection;
class ISpecData;
class ISpectrum;
class IVarTab;

// An open analysis container shared by every object of one analysis; the last holder gives it
// back to the container list.
using CSharedTamrel = std::shared_ptr<Tamrel::CTamrel>;
using CSharedZelSpectrumData = std::shared_ptr<ZEL::CZelSpectrumData>;

// Creates the spectrum collection of an analysis. Throws what building the index throws.
class IPrivatSpecCollZel {
public:
  virtual std::shared_ptr<ISpecCollection> CreateSpecCollection(
      const CSharedTamrel& spTamrel, const Tamrel::CAnalysisDataEntry& analysisRecord) = 0;
  virtual ~IPrivatSpecCollZel() = default;
};

// Creates the sample of an analysis from its sample ID. Throws when the sample record cannot be
// read (CVUDAZrlException).
class IPrivatSampleZel {
public:
  virtual std::shared_ptr<ISample> CreateSample(const CSharedTamrel& spTamrel, uint32_t nSampleIdLow,
                                                uint32_t nSampleIdHigh) = 0;
  virtual ~IPrivatSampleZel() = default;
};

// Creates the state of one spectrum. It comes back already shared, so that its holders never
// need to know its class, not even to delete it.
class IPrivatSpectrumZel {
public:
  virtual CSharedZelSpectrumData CreateSpectrumData(const CSharedTamrel& spTamrel,
                                                    const SZelSpectrumIndexEntry& entry) = 0;
  virtual ~IPrivatSpectrumZel() = default;
};

// Creates the client view of one data kind (DATA_KIND_LINE, DATA_KIND_PROFILE) of a spectrum.
class IPrivatSpecDataZel {
public:
  virtual std::shared_ptr<ISpecData> CreateSpecDataProxy(const CSharedZelSpectrumData& spData,
                                                         int32_t nDataKind) = 0;
  virtual ~IPrivatSpecDataZel() = default;
};

// Creates the acquisition parameters of one spectrum.
class IPrivatVarTabZel {
public:
  virtual std::shared_ptr<IVarTab> CreateVarTab(const CSharedTamrel& spTamrel,
                                                const SZelSpectrumIndexEntry& entry) = 0;
  virtual ~IPrivatVarTabZel() = default;
};

// Creates the client views of a spectrum: the spectrum itself and one data kind of it.
class IPrivatProxiesZel {
public:
  virtual std::shared_ptr<ISpectrum> CreateSpectrumProxy(const CSharedZelSpectrumData& spData) = 0;
  virtual std::shared_ptr<ISpecData> CreateSpecDataProxy(const CSharedZelSpectrumData& spData,
                                                         int32_t nDataKind) = 0;
  virtual ~IPrivatProxiesZel() = default;
};

}  // namespace ZENIT::VUDA::READ
