/*
 * Implements one spectrum. Every property asks the shared spectra access object again, passing the
 * spectrum's 0-based index, and array results go out as VT_ARRAY | VT_R8 VARIANTs built by
 * DoublesToVariant. Init also builds the parameter collection over the same access object.
 */
#include "MSSpectrum.h"

#include <vector>

#include "Conversions.h"
#include "MSSpectrumParameters.h"
#include "ResourceIds.h"

namespace {

// The access layer's data kinds of a spectrum.
constexpr int nLineSpectrum = 1;
constexpr int nProfileSpectrum = 2;

}  // namespace

CMSSpectrum::CMSSpectrum() : CAutomationObject(CLSID_MSSpectrum, nullptr) {}

HRESULT CMSSpectrum::Init(const SpectraAccessPtr& pSpectra, int nIndex) {
  // A shared copy is stored, so the access object lives at least as long as this spectrum.
  m_pSpectra = pSpectra;
  m_nIndex = nIndex;
  Trace("\nGetting MSSpectrumParamters intf");
  CMSSpectrumParameters* pParameters = CreateAutomationObject<CMSSpectrumParameters>();
  // A creation failure is not an error: m_pParameters stays null, and the parameters property then
  // gives a null pointer with S_OK.
  if (!pParameters)
    return S_OK;
  HRESULT hr = pParameters->Init(nIndex, pSpectra);
  if (FAILED(hr)) {
    pParameters->Release();
    return hr;
  }
  m_pParameters = pParameters;
  Trace("\nGot MSSpectrumParameters intf");
  return S_OK;
}

STDMETHODIMP CMSSpectrum::GetXYValues(LONG bProfile, VARIANT* pXValues, VARIANT* pYValues,
                                      LONG* ElemCount) {
  if (!ElemCount || !pXValues || !pYValues)
    return Error(IDS_ERROR_POINTER, E_POINTER);
  std::vector<double> vecX, vecY;
  try {
    // A refused index or a spectrum without data simply gives empty arrays.
    m_pSpectra->GetXYValuesForSpectrum(bProfile ? nProfileSpectrum : nLineSpectrum, m_nIndex,
                                       &vecX, &vecY);
  } catch (...) {
    return ReportException(IDS_ERROR_ACCESS);
  }
  // X is converted first; if Y fails, the X array already placed in the caller's VARIANT is
  // cleared, so neither out value holds memory.
  HRESULT hr = DoublesToVariant(vecX, pXValues);
  if (SUCCEEDED(hr))
    hr = DoublesToVariant(vecY, pYValues);
  if (FAILED(hr)) {
    VariantClear(pXValues);
    return hr;
  }
  *ElemCount = LONG(vecY.size());
  return S_OK;
}

STDMETHODIMP CMSSpectrum::get_MSMSLevel(LONG* pVal) {
  return ReadThroughAccess(pVal, [&] { return m_pSpectra->GetMSMSLevel(m_nIndex); });
}

STDMETHODIMP CMSSpectrum::get_RetentionTime(double* pVal) {
  return ReadThroughAccess(pVal, [&] { return m_pSpectra->GetRetentionTime(m_nIndex); });
}

STDMETHODIMP CMSSpectrum::GetPrecursors(VARIANT* pVal, LONG* PrecCount) {
  if (!PrecCount || !pVal)
    return Error(IDS_ERROR_POINTER, E_POINTER);
  std::vector<double> vecPrecursors;
  // Failures inside the read are already described and returned by ReadThroughAccess, so they pass
  // straight out.
  HRESULT hr = ReadThroughAccess(&vecPrecursors, [&] { return m_pSpectra->GetParents(m_nIndex); });
  if (FAILED(hr))
    return hr;
  hr = DoublesToVariant(vecPrecursors, pVal);
  if (FAILED(hr))
    return hr;
  *PrecCount = LONG(vecPrecursors.size());
  return S_OK;
}

STDMETHODIMP CMSSpectrum::get_MSSpectrumParameters(IMSSpectrumParameters** pVal) {
  if (!pVal)
    return Error(IDS_ERROR_UNEXPECTED, E_UNEXPECTED);
  *pVal = m_pParameters;
  // With no parameter collection the caller receives null together with S_OK.
  if (m_pParameters)
    m_pParameters->AddRef();
  return S_OK;
}

void CMSSpectrum::FinalRelease() {
  Trace("\nMSSpectrum::FinalRelease()");
  if (m_pParameters)
    m_pParameters->Release();
  m_pParameters = nullptr;
}
