/*
 * Keeps one spectrum's index entry and its lazily made data objects, and answers the proxies'
 * requests from them. CreateData makes the line or profile object on demand. RequireData hands one
 * out, or reports the kind's missing-data code. Every data request goes through RequireData, so
 * asking before CreateData reports rather than crashes. Load completes the retention time and
 * precursors from the line object when the summary record was not final, creating that object
 * itself if needed. TakeXYValues moves arrays out and drops the object, clearing its created flag
 * so that CreateData can make it again.
 */
#include "VUDA/VUDAZel/ZelSpectrumData.h"

#include <exception>
#include <utility>

#include "VUDA/VUDAGeneric/IVarTab.h"
#include "VUDA/VUDAGeneric/Report.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAZel/ZelSpecDataImpl.h"

namespace ZENIT::VUDA::ZEL {

namespace {

// Line maps to 256; any other kind, the profile kind included, maps to the profile code 257.
int32_t MissingDataCode(int32_t nDataKind) {
  return nDataKind == DATA_KIND_LINE ? VUDAERR_NO_LINE_DATA : VUDAERR_NO_PROFILE_DATA;
}

}  // namespace

CZelSpectrumData::CZelSpectrumData(READ::CSharedTamrel spTamrel, const READ::SZelSpectrumIndexEntry& entry,
                                   READ::IPrivatProxiesZel* pProxies, READ::IPrivatVarTabZel* pVarTabs)
    : m_spTamrel(std::move(spTamrel)), m_entry(entry), m_pProxies(pProxies), m_pVarTabs(pVarTabs) {}

CZelSpectrumData::~CZelSpectrumData() = default;

void CZelSpectrumData::Load() {
  // Entries whose summary is already final never read a payload here; summary records of format 4
  // and later start that way.
  if (m_entry.m_bSummaryComplete) return;
  // Exceptions thrown here are not reported into the current code, so the request still succeeds
  // with the summary's values.
  try {
    // A line object made here also serves later line requests, because CreateData sees the flag
    // set and does not decode again.
    if (!m_bLineCreated) {
      m_spLineData = std::make_shared<CZelSpecDataImpl>(m_spTamrel, m_entry, DATA_KIND_LINE);
      m_bLineCreated = true;
    }
    if (m_spLineData) {
      // Both values first, so that a failure leaves the entry as it was.
      const double dRetentionTime =
          m_entry.m_bProfileOnly ? m_entry.m_dRetentionTime : m_spLineData->GetRetentionTime();
      std::vector<double> vecPrecursors = m_spLineData->GetPrecursors();
      m_entry.m_dRetentionTime = dRetentionTime;
      m_entry.m_vecPrecursors = std::move(vecPrecursors);
      // Set last, so that an exception from either getter leaves the summary incomplete and the
      // next request tries again.
      m_entry.m_bSummaryComplete = true;
    }
  } catch (const std::exception&) {
    // The summary's values stand; the next request tries again.
  }
}

CRetCode CZelSpectrumData::GetPrecursors(std::vector<double>& vecPrecursors) {
  Load();
  // A copy: the entry keeps its own precursors for later requests.
  vecPrecursors = m_entry.m_vecPrecursors;
  return GetCurrentRetCode();
}

CRetCode CZelSpectrumData::GetRetentionTime(double& dSeconds) {
  Load();
  dSeconds = m_entry.m_dRetentionTime;
  return GetCurrentRetCode();
}

bool CZelSpectrumData::CreateData(int32_t nDataKind) {
  if (nDataKind == DATA_KIND_LINE && m_entry.m_bProfileOnly) {
    // Reported under the GetSpecData name, as that is the request the caller made.
    ReportException(CVUDAInvalidIndex("CZelSpectrumData::GetSpecData", SOURCE_UNIT_ZEL_SPECTRUM_DATA, __LINE__,
                                      VUDAERR_NO_LINE_DATA),
                    SEVERITY_ERROR);
    return false;
  }
  // References to the flag and pointer of the kind, so the single path below fills whichever kind
  // was asked for.
  bool& bCreated = nDataKind == DATA_KIND_LINE ? m_bLineCreated : m_bProfileCreated;
  std::shared_ptr<CZelSpecDataImpl>& spData = nDataKind == DATA_KIND_LINE ? m_spLineData : m_spProfileData;
  if (!bCreated) {
    try {
      spData = std::make_shared<CZelSpecDataImpl>(m_spTamrel, m_entry, nDataKind);
      bCreated = true;
    } catch (const CVUDABaseException& e) {
      // The flag stays false, so the next CreateData decodes again; true is still returned so that
      // a view of the kind is handed out.
      ReportException(e, SEVERITY_ERROR);
    }
  }
  return true;
}

CRetCode CZelSpectrumData::GetVarTab(std::shared_ptr<READ::IVarTab>& spVarTab) {
  try {
    // No return code is reset here; the proxy resets it first, so only this call's report counts.
    // If the factory throws, the handle is unchanged.
    spVarTab = m_pVarTabs->CreateVarTab(m_spTamrel, m_entry);
  } catch (const std::exception& e) {
    ReportException(e, SEVERITY_ERROR);
  }
  return GetCurrentRetCode();
}

const CZelSpecDataImpl* CZelSpectrumData::RequireData(int32_t nDataKind) const {
  const bool bCreated = nDataKind == DATA_KIND_LINE ? m_bLineCreated : m_bProfileCreated;
  const CZelSpecDataImpl* pData = nDataKind == DATA_KIND_LINE ? m_spLineData.get() : m_spProfileData.get();
  // Both the flag and the object are needed; TakeXYValues clears them together.
  if (bCreated && pData != nullptr) return pData;
  ReportException(CVUDAInvalidIndex("CZelSpectrumData::RequireData", SOURCE_UNIT_ZEL_SPECTRUM_DATA, __LINE__,
                                    MissingDataCode(nDataKind)),
                  SEVERITY_ERROR);
  return nullptr;
}

CRetCode CZelSpectrumData::GetXValues(int32_t nDataKind, std::vector<double>& vecX, int32_t nUnit) {
  // Reports from the data object, such as a wrong unit, go into the current code that is returned.
  if (const CZelSpecDataImpl* pData = RequireData(nDataKind)) pData->GetXValues(vecX, nUnit);
  return GetCurrentRetCode();
}

CRetCode CZelSpectrumData::GetYValues(int32_t nDataKind, std::vector<double>& vecY) {
  // Copies the intensities; no unit applies to Y.
  if (const CZelSpecDataImpl* pData = RequireData(nDataKind)) vecY = pData->GetIntensities();
  return GetCurrentRetCode();
}

CRetCode CZelSpectrumData::TakeXYValues(int32_t nDataKind, std::vector<double>& vecX, std::vector<double>& vecY,
                                        int32_t nUnit) {
  // A missing object is reported first, so the data object is never dereferenced when it is null.
  if (RequireData(nDataKind) == nullptr) return GetCurrentRetCode();
  bool& bCreated = nDataKind == DATA_KIND_LINE ? m_bLineCreated : m_bProfileCreated;
  std::shared_ptr<CZelSpecDataImpl>& spData = nDataKind == DATA_KIND_LINE ? m_spLineData : m_spProfileData;
  // TakeValues is false for a unit other than UNIT_DEFAULT, and the object is kept; on true the
  // emptied object is released and its flag cleared, so RequireData reports it missing until
  // CreateData makes a new one.
  if (spData->TakeValues(vecX, vecY, nUnit)) {
    spData.reset();
    bCreated = false;
  }
  return GetCurrentRetCode();
}

CRetCode CZelSpectrumData::GetYInterval(int32_t nDataKind, int32_t nUnit) {
  if (RequireData(nDataKind) == nullptr) return GetCurrentRetCode();
  // Missing data is checked before the unit, so a missing object is reported even for a bad unit.
  if (nUnit == UNIT_DEFAULT)
    ReportException(CVUDANotImplException("CZelSpectrumData::GetYInterval", SOURCE_UNIT_ZEL_SPECTRUM_DATA, __LINE__,
                                          VUDAERR_NOT_IMPLEMENTED),
                    SEVERITY_ERROR);
  else
    ReportException(CVUDAInvalidIndex("CZelSpectrumData::GetYInterval", SOURCE_UNIT_ZEL_SPECTRUM_DATA, __LINE__,
                                      VUDAERR_UNIT),
                    SEVERITY_ERROR);
  return GetCurrentRetCode();
}

CRetCode CZelSpectrumData::GetXValuesLine(std::vector<double>& vecX, int32_t nUnit) {
  return GetXValues(DATA_KIND_LINE, vecX, nUnit);
}

CRetCode CZelSpectrumData::GetXValuesScan(std::vector<double>& vecX, int32_t nUnit) {
  return GetXValues(DATA_KIND_PROFILE, vecX, nUnit);
}

CRetCode CZelSpectrumData::GetYValuesLine(std::vector<double>& vecY) { return GetYValues(DATA_KIND_LINE, vecY); }

CRetCode CZelSpectrumData::GetYValuesScan(std::vector<double>& vecY) { return GetYValues(DATA_KIND_PROFILE, vecY); }

CRetCode CZelSpectrumData::GetYIntervalLine(int32_t nUnit) { return GetYInterval(DATA_KIND_LINE, nUnit); }

CRetCode CZelSpectrumData::GetYIntervalScan(int32_t nUnit) { return GetYInterval(DATA_KIND_PROFILE, nUnit); }

CRetCode CZelSpectrumData::GetXMinMax(double& dMin, double& dMax, int32_t nUnit) {
  // The extremes come from the line header, so only the line object is asked, whatever the view's
  // kind.
  if (const CZelSpecDataImpl* pData = RequireData(DATA_KIND_LINE)) pData->GetXMinMax(dMin, dMax, nUnit);
  return GetCurrentRetCode();
}

CRetCode CZelSpectrumData::GetYMinMax(double& dMin, double& dMax) {
  if (const CZelSpecDataImpl* pData = RequireData(DATA_KIND_LINE)) pData->GetYMinMax(dMin, dMax);
  return GetCurrentRetCode();
}

}  // namespace ZENIT::VUDA::ZEL
