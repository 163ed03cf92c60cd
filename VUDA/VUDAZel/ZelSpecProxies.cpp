/*
 * Adapts the shared state of one spectrum to the ISpectrum and ISpecData interfaces that clients
 * call. Each operation resets the current return code, then either forwards to CZelSpectrumData or
 * answers a default, and returns the current code. Reports made by the forwarded call therefore
 * show in the result. A spectrum proxy hands out data views by first having the spectrum data
 * create the data object of the kind and then asking the spectrum's proxy factory for a view that
 * shares the same spectrum data. A data view picks the line or profile calls by the kind it was
 * made with.
 */
#include "VUDA/VUDAZel/ZelSpecProxies.h"

#include <utility>

#include "VUDA/VUDAGeneric/Report.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAZel/ZelSpectrumData.h"

namespace ZENIT::VUDA::ZEL {

namespace {

// Reports at error severity and returns the resulting current code, so that callers can return
// this call's result directly.
CRetCode ReportNotImplemented(const char* szOperation, int32_t nLine, int32_t nCode) {
  ReportException(CVUDANotImplException(szOperation, SOURCE_UNIT_ZEL_SPEC_PROXIES, nLine, nCode), SEVERITY_ERROR);
  return GetCurrentRetCode();
}

}  // namespace

// Shares ownership, so the spectrum data lives at least as long as this proxy.
CReadSpectrumProxy::CReadSpectrumProxy(READ::CSharedZelSpectrumData spData) : m_spData(std::move(spData)) {}

CRetCode CReadSpectrumProxy::GetSpectrumID(int32_t& nID) {
  ResetCurrentRetCode();
  // The identifier is not stored, so it is always zero, and success is returned.
  nID = 0;
  return GetCurrentRetCode();
}

CRetCode CReadSpectrumProxy::GetTitle(std::string& strTitle) {
  ResetCurrentRetCode();
  strTitle.clear();
  return GetCurrentRetCode();
}

CRetCode CReadSpectrumProxy::GetDateTime(ZRL::GENERIC::CDateTimeTZI& dateTime) {
  ResetCurrentRetCode();
  dateTime = ZRL::GENERIC::CDateTimeTZI();
  return GetCurrentRetCode();
}

CRetCode CReadSpectrumProxy::GetTimeValue(ZRL::GENERIC::CDateTime& time) {
  ResetCurrentRetCode();
  time = ZRL::GENERIC::CDateTime();
  return GetCurrentRetCode();
}

CRetCode CReadSpectrumProxy::GetPrecursors(std::vector<double>& vecPrecursors) {
  ResetCurrentRetCode();
  // The spectrum data may first replace the summary's precursors from the line payload; a failure
  // there is not reported, and the summary's values are returned.
  return m_spData->GetPrecursors(vecPrecursors);
}

CRetCode CReadSpectrumProxy::GetRetentionTime(double& dSeconds) {
  ResetCurrentRetCode();
  return m_spData->GetRetentionTime(dSeconds);
}

CRetCode CReadSpectrumProxy::GetSpecData(std::shared_ptr<READ::ISpecData>& spData, int32_t nDataKind) {
  ResetCurrentRetCode();
  // Any other kind leaves the handle untouched and reports nothing, so the result is success.
  if (nDataKind != DATA_KIND_LINE && nDataKind != DATA_KIND_PROFILE) return GetCurrentRetCode();
  // CreateData is false only for line data of a profile-only spectrum; its report stands in the
  // returned code, and the handle is kept.
  if (!m_spData->CreateData(nDataKind)) return GetCurrentRetCode();
  // A failed creation stays reported; the view still made reports the data missing.
  try {
    spData = m_spData->GetProxies().CreateSpecDataProxy(m_spData, nDataKind);
  } catch (const std::exception& e) {
    // A factory exception becomes a report instead of leaving this method; the assignment did not
    // happen, so the handle keeps its old value.
    ReportException(e, SEVERITY_ERROR);
  }
  return GetCurrentRetCode();
}

CRetCode CReadSpectrumProxy::GetSpecData(std::shared_ptr<READ::ISpecData>& spData) {
  ResetCurrentRetCode();
  spData.reset();
  // The handle is cleared before reporting, so the caller never keeps a view from an earlier call.
  return ReportNotImplemented("CReadSpectrumProxy::GetSpecData", __LINE__, VUDAERR_NO_DATA_KIND);
}

CRetCode CReadSpectrumProxy::GetCalibration(std::shared_ptr<READ::ISpecCalibration>& spCalibration) {
  ResetCurrentRetCode();
  spCalibration.reset();
  return ReportNotImplemented("CReadSpectrumProxy::GetCalibration", __LINE__, VUDAERR_NOT_IMPLEMENTED);
}

CRetCode CReadSpectrumProxy::GetCalibration(std::shared_ptr<READ::ISpecCalibration>& spCalibration,
                                            const std::string&) {
  ResetCurrentRetCode();
  spCalibration.reset();
  return ReportNotImplemented("CReadSpectrumProxy::GetCalibration", __LINE__, VUDAERR_NOT_IMPLEMENTED);
}

CRetCode CReadSpectrumProxy::GetVarTab(std::shared_ptr<READ::IVarTab>& spVarTab) {
  ResetCurrentRetCode();
  return m_spData->GetVarTab(spVarTab);
}

CRetCode CReadSpectrumProxy::GetProcessed(std::shared_ptr<READ::IProcessedSpectrum>& spProcessed) {
  ResetCurrentRetCode();
  spProcessed.reset();
  return ReportNotImplemented("CReadSpectrumProxy::GetProcessed", __LINE__, VUDAERR_NOT_IMPLEMENTED);
}

CReadSpecDataProxy::CReadSpecDataProxy(READ::CSharedZelSpectrumData spData, int32_t nDataKind)
    : m_spData(std::move(spData)), m_nDataKind(nDataKind) {}

CRetCode CReadSpecDataProxy::GetXValues(std::vector<double>& vecX, int32_t nUnit) {
  ResetCurrentRetCode();
  // Only the line kind takes the line calls; every other kind goes to the profile (Scan) calls.
  return m_nDataKind == DATA_KIND_LINE ? m_spData->GetXValuesLine(vecX, nUnit)
                                       : m_spData->GetXValuesScan(vecX, nUnit);
}

CRetCode CReadSpecDataProxy::GetYValues(std::vector<double>& vecY) {
  ResetCurrentRetCode();
  return m_nDataKind == DATA_KIND_LINE ? m_spData->GetYValuesLine(vecY) : m_spData->GetYValuesScan(vecY);
}

CRetCode CReadSpecDataProxy::TakeXYValues(std::vector<double>& vecX, std::vector<double>& vecY, int32_t nUnit) {
  ResetCurrentRetCode();
  // After a successful take, the spectrum data no longer holds this kind's object, so later
  // requests on this view report the data missing until GetSpecData is called again.
  return m_spData->TakeXYValues(m_nDataKind, vecX, vecY, nUnit);
}

CRetCode CReadSpecDataProxy::GetYInterval(std::vector<double>&, double, double, int32_t nUnit) {
  ResetCurrentRetCode();
  // The output vector and the range are ignored; whether the data exists and the unit decide which
  // failure is reported.
  return m_nDataKind == DATA_KIND_LINE ? m_spData->GetYIntervalLine(nUnit) : m_spData->GetYIntervalScan(nUnit);
}

CRetCode CReadSpecDataProxy::GetXMinMax(double& dMin, double& dMax, int32_t nUnit) {
  ResetCurrentRetCode();
  // The extremes come from the line data even for a profile view, so on a profile-only spectrum
  // this reports line data missing.
  return m_spData->GetXMinMax(dMin, dMax, nUnit);
}

CRetCode CReadSpecDataProxy::GetYMinMax(double& dMin, double& dMax) {
  ResetCurrentRetCode();
  return m_spData->GetYMinMax(dMin, dMax);
}

}  // namespace ZENIT::VUDA::ZEL
