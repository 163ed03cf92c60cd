#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "VUDA/VUDAGeneric/RetCode.h"
#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"
#include "VUDA/VUDAZel/ZelSpectrumIndexEntry.h"

namespace ZENIT::VUDA::ZEL {

class CZelSpecDataImpl;

// The state of one spectrum: its own copy of the index entry and its data objects, each created
// at most once and kept for the object's life. While the entry's summary is not complete, the
// first retention time or precursor request replaces them from the line payload (a failure
// there is silent and retried on the next request). Operations report failures into the current
// return code and return it; they never throw. Shared by the proxies of one spectrum; one thread
// at a time.
class CZelSpectrumData {
public:
  CZelSpectrumData(READ::CSharedTamrel spTamrel, const READ::SZelSpectrumIndexEntry& entry,
                   READ::IPrivatProxiesZel* pProxies, READ::IPrivatVarTabZel* pVarTabs);
  virtual ~CZelSpectrumData();
  CZelSpectrumData(const CZelSpectrumData&) = delete;
  CZelSpectrumData& operator=(const CZelSpectrumData&) = delete;

  virtual CRetCode GetPrecursors(std::vector<double>& vecPrecursors);
  CRetCode GetRetentionTime(double& dSeconds);

  // Creates the data object of the kind (DATA_KIND_LINE, DATA_KIND_PROFILE) unless it exists.
  // Line data of a profile-only spectrum: CVUDAInvalidIndex 256 and false. A failed creation is
  // reported (severity 3) and leaves the kind uncreated, to be tried again; the result is true
  // then, as the caller still hands out a view of the kind.
  bool CreateData(int32_t nDataKind);
  // The parameters of the spectrum through the factory; failures reported (severity 3).
  CRetCode GetVarTab(std::shared_ptr<READ::IVarTab>& spVarTab);
  READ::IPrivatProxiesZel& GetProxies() const noexcept { return *m_pProxies; }

  // Data of a kind. Each first needs the kind's data object: without it CVUDAInvalidIndex 256
  // (line) or 257 (profile) and nothing delivered.
  CRetCode GetXValuesLine(std::vector<double>& vecX, int32_t nUnit);
  CRetCode GetXValuesScan(std::vector<double>& vecX, int32_t nUnit);
  CRetCode GetYValuesLine(std::vector<double>& vecY);
  CRetCode GetYValuesScan(std::vector<double>& vecY);
  // Both arrays of the kind, moved out of its data object rather than copied; the object is
  // dropped, so that later requests report it missing until CreateData makes it again. A unit
  // other than UNIT_DEFAULT: CVUDAInvalidIndex 272, nothing delivered, the object kept.
  CRetCode TakeXYValues(int32_t nDataKind, std::vector<double>& vecX, std::vector<double>& vecY, int32_t nUnit);
  // Not provided: unit UNIT_DEFAULT CVUDANotImplException 16, another CVUDAInvalidIndex 272.
  CRetCode GetYIntervalLine(int32_t nUnit);
  CRetCode GetYIntervalScan(int32_t nUnit);
  // Always of the line data object.
  CRetCode GetXMinMax(double& dMin, double& dMax, int32_t nUnit);
  CRetCode GetYMinMax(double& dMin, double& dMax);

private:
  // Replaces retention time and precursors from the line payload while the summary is not final.
  void Load();
  // The data object of the kind, or nullptr after reporting that it is missing.
  const CZelSpecDataImpl* RequireData(int32_t nDataKind) const;
  CRetCode GetXValues(int32_t nDataKind, std::vector<double>& vecX, int32_t nUnit);
  CRetCode GetYValues(int32_t nDataKind, std::vector<double>& vecY);
  CRetCode GetYInterval(int32_t nDataKind, int32_t nUnit);

  READ::CSharedTamrel m_spTamrel;
  READ::SZelSpectrumIndexEntry m_entry;
  std::shared_ptr<CZelSpecDataImpl> m_spLineData;
  std::shared_ptr<CZelSpecDataImpl> m_spProfileData;
  bool m_bProfileCreated = false;
  bool m_bLineCreated = false;
  READ::IPrivatProxiesZel* m_pProxies;
  READ::IPrivatVarTabZel* m_pVarTabs;
};

}  // namespace ZENIT::VUDA::ZEL
