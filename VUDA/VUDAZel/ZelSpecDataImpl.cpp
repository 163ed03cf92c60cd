#include "VUDA/VUDAZel/ZelSpecDataImpl.h"

#include <mutex>
#include <string>
#include <utility>

#include "VUDA/VUDAGeneric/Report.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAZel/LinePayloadReader.h"
#include "VUDA/VUDAZel/ProfilePayloadReader.h"
#include "ZODS-Core/DataStorageService/Structs/DataItemReader.h"
#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZRL/ZRLGeneric/ZrlException.h"

namespace ZENIT::VUDA::ZEL {

namespace {

constexpr const char* OPERATION_CONSTRUCT = "CZelSpecDataImpl::CZelSpecDataImpl";

// Arrays that spectra read have let go, decoded into again by the next one. A caller reading
// spectrum after spectrum then allocates nothing and touches no fresh page: for arrays of
// profile size the allocator maps new memory that the kernel must clear first, which cost more
// than decoding. An array keeps its length, so that decoding a spectrum of the same size
// overwrites it without clearing it first; the decoders set every element they keep. Shared by
// the process under a lock (held for a few moves only): they are memory, never results, and a
// thread_local with a destructor is not safe at thread exit on every platform we build for.
class CSpareArrays {
public:
  // For a profile the longest spare, which then needs no clearing; for a line list, whose
  // decoding clears anyway, the shortest, so the long ones stay for profiles.
  std::vector<double> Take(bool bLongest) {
    const std::lock_guard guard(m_mutex);
    if (m_vecSpares.empty()) return {};
    auto itChosen = m_vecSpares.begin();
    for (auto it = m_vecSpares.begin(); it != m_vecSpares.end(); ++it) {
      if (bLongest ? it->size() > itChosen->size() : it->capacity() < itChosen->capacity()) itChosen = it;
    }
    std::vector<double> vecSpare = std::move(*itChosen);
    m_vecSpares.erase(itChosen);
    return vecSpare;
  }
  void Give(std::vector<double>&& vecArray) {
    const std::lock_guard guard(m_mutex);
    if (vecArray.capacity() == 0 || vecArray.capacity() > MAX_SPARE_ELEMENTS || m_vecSpares.size() >= MAX_SPARES)
      return;
    m_vecSpares.push_back(std::move(vecArray));
  }

private:
  // Both arrays of a line and of a profile spectrum for a few readers at once; the largest
  // profiles are let go, so that reading one keeps no 16 MB for good.
  static constexpr size_t MAX_SPARES = 8;
  static constexpr size_t MAX_SPARE_ELEMENTS = size_t{1} << 20;
  std::mutex m_mutex;
  std::vector<std::vector<double>> m_vecSpares;
};

CSpareArrays& SpareArrays() {
  // Never destroyed: spectrum data may still be let go while statics are torn down (a reader
  // thread ending after main, an interpreter closing its objects last).
  static CSpareArrays* s_pSpares = new CSpareArrays;
  return *s_pSpares;
}

}  // namespace

CZelSpecDataImpl::CZelSpecDataImpl(READ::CSharedTamrel spTamrel, const READ::SZelSpectrumIndexEntry& entry,
                                   int32_t nDataKind)
    : m_spTamrel(std::move(spTamrel)),
      m_entry(entry),
      m_nDataKind(nDataKind),
      m_vecMass(SpareArrays().Take(nDataKind == DATA_KIND_PROFILE)),
      m_vecIntensity(SpareArrays().Take(nDataKind == DATA_KIND_PROFILE)) {
  uint32_t nItem = 0;
  if (nDataKind == DATA_KIND_LINE) {
    nItem = Tamrel::ITEM_LINE_SPECTRUM;
  } else if (nDataKind == DATA_KIND_PROFILE) {
    nItem = Tamrel::ITEM_PROFILE_SPECTRUM;
  } else {
    const CVUDAInvalidIndex error(OPERATION_CONSTRUCT, SOURCE_UNIT_ZEL_SPEC_DATA_IMPL, __LINE__, VUDAERR_NO_LINE_DATA);
    ReportException(error, SEVERITY_ERROR);
    throw error;
  }

  // Container failures become this layer's own here, so that callers need to catch only those.
  try {
    m_binPayload = Tamrel::ReadDataItem(*m_spTamrel, {m_entry.m_nAnalysisIdLow, m_entry.m_nAnalysisIdHigh,
                                                      m_entry.m_nSpectrumNumber, nItem, m_entry.m_nModuleKey});
  } catch (const ZRL::GENERIC::CZrlException& e) {
    throw CVUDAZrlException(std::string(OPERATION_CONSTRUCT) + " " + e.what(), SOURCE_UNIT_ZEL_SPEC_DATA_IMPL,
                            __LINE__, VUDAERR_ZRL_READ);
  }
  if (m_binPayload.IsEmpty())
    throw CVUDAZrlException(std::string(OPERATION_CONSTRUCT) + " Analysis " + std::to_string(m_entry.m_nAnalysisIdLow) +
                                "/" + std::to_string(m_entry.m_nAnalysisIdHigh) + " spectrum " +
                                std::to_string(nItem) + "/" + std::to_string(m_entry.m_nSpectrumNumber) +
                                " not found ",
                            SOURCE_UNIT_ZEL_SPEC_DATA_IMPL, __LINE__, VUDAERR_GENERAL);

  if (nDataKind == DATA_KIND_LINE) {
    const CLinePayloadReader line(m_binPayload, OPERATION_CONSTRUCT, SOURCE_UNIT_ZEL_SPEC_DATA_IMPL);
    // The header's single-precision values, widened as they are.
    const double dXMin = line.GetXMin();
    const double dXMax = line.GetXMax();
    line.DecodePeaks(m_vecMass, m_vecIntensity);
    m_dXMin = dXMin;
    m_dXMax = dXMax;
  } else {
    DecodeProfilePayload(m_binPayload, m_vecMass, m_vecIntensity, OPERATION_CONSTRUCT,
                         SOURCE_UNIT_ZEL_SPEC_DATA_IMPL);
    m_binPayload.Free();
  }
}

CRetCode CZelSpecDataImpl::GetXValues(std::vector<double>& vecX, int32_t nUnit) const {
  if (nUnit != UNIT_DEFAULT)
    ReportException(CVUDAInvalidIndex("CZelSpecDataImpl::GetXValues", SOURCE_UNIT_ZEL_SPEC_DATA_IMPL, __LINE__,
                                      VUDAERR_UNIT),
                    SEVERITY_ERROR);
  else
    vecX = m_vecMass;
  return GetCurrentRetCode();
}

bool CZelSpecDataImpl::TakeValues(std::vector<double>& vecX, std::vector<double>& vecY, int32_t nUnit) {
  if (nUnit != UNIT_DEFAULT) {
    ReportException(CVUDAInvalidIndex("CZelSpecDataImpl::GetXValues", SOURCE_UNIT_ZEL_SPEC_DATA_IMPL, __LINE__,
                                      VUDAERR_UNIT),
                    SEVERITY_ERROR);
    return false;
  }
  // The caller's previous arrays are the next spectrum's to decode into.
  vecX.swap(m_vecMass);
  vecY.swap(m_vecIntensity);
  SpareArrays().Give(std::move(m_vecMass));
  SpareArrays().Give(std::move(m_vecIntensity));
  m_vecMass.clear();
  m_vecIntensity.clear();
  return true;
}

CZelSpecDataImpl::~CZelSpecDataImpl() {
  SpareArrays().Give(std::move(m_vecMass));
  SpareArrays().Give(std::move(m_vecIntensity));
}

CRetCode CZelSpecDataImpl::GetXMinMax(double& dMin, double& dMax, int32_t nUnit) const {
  if (nUnit != UNIT_DEFAULT) {
    ReportException(CVUDAInvalidIndex("CZelSpecDataImpl::GetXMinMax", SOURCE_UNIT_ZEL_SPEC_DATA_IMPL, __LINE__,
                                      VUDAERR_UNIT),
                    SEVERITY_ERROR);
  } else {
    dMin = m_dXMin;
    dMax = m_dXMax;
  }
  return GetCurrentRetCode();
}

CRetCode CZelSpecDataImpl::GetYMinMax(double& dMin, double& dMax) const {
  dMin = 0.0;
  dMax = 0.0;
  ReportException(CVUDANotImplException("CZelSpecDataImpl::GetYMinMax", SOURCE_UNIT_ZEL_SPEC_DATA_IMPL, __LINE__,
                                        VUDAERR_NOT_IMPLEMENTED),
                  SEVERITY_ERROR);
  return GetCurrentRetCode();
}

double CZelSpecDataImpl::GetRetentionTime() const {
  return CLinePayloadReader(m_binPayload, "CZelSpecDataImpl::GetRetentionTime", SOURCE_UNIT_ZEL_SPEC_DATA_IMPL)
      .GetRetentionTime();
}

std::vector<double> CZelSpecDataImpl::GetPrecursors() const {
  return CLinePayloadReader(m_binPayload, "CZelSpecDataImpl::GetPrecursors", SOURCE_UNIT_ZEL_SPEC_DATA_IMPL)
      .GetPrecursors();
}

}  // namespace ZENIT::VUDA::ZEL
