/*
 * Implements the analysis object. Open converts the path to ANSI, opens the access layer and
 * builds the spectra collection over it; only after all of that succeeds does it mark itself open
 * and cache five fields. The getters serve these cached copies rather than asking the access layer
 * again. FinalRelease drops the collection reference first and then the access object.
 */
#include "MSAnalysis.h"

#include "Conversions.h"
#include "MSSpectra.h"
#include "ResourceIds.h"

CMSAnalysis::CMSAnalysis(IUnknown* pOuter) : CAutomationObject(CLSID_MSAnalysis, pOuter) {}

STDMETHODIMP CMSAnalysis::Open(BSTR DataFilePath) {
  // This is checked first, so a second Open leaves the analysis already open untouched.
  if (m_bOpen)
    return Error(IDS_ERROR_ALREADY_OPEN, E_FAIL);
  AnalysisAccessPtr pAccess;
  try {
    pAccess = OpenAnalysisAccess(BstrToAnsi(DataFilePath));
  } catch (...) {
    // The true argument lets the no-analysis exception report its own text, which happens only on
    // this path.
    return ReportException(IDS_ERROR_POINTER_ACCESS, true);
  }
  Trace("\nZENIT::Analysis Interface created");
  if (!pAccess)
    return Error(IDS_ERROR_POINTER_ACCESS, E_FAIL);

  Trace("Getting MSSpectra intf");
  CMSSpectra* pSpectra = CreateAutomationObject<CMSSpectra>();
  if (!pSpectra) {
    Trace("\nReleasing MSAnalysis Interface");
    return Error(IDS_ERROR_CREATE_SPECTRA, E_FAIL);
  }
  // Init takes its own share of the access object, so pAccess can still be moved into m_pAccess
  // afterwards.
  HRESULT hr = pSpectra->Init(pAccess);
  if (FAILED(hr)) {
    // The collection has described the failure; it and the access object go away here.
    pSpectra->Release();
    return hr;
  }
  // Members are set only after Init succeeded, so a failed Open leaves the object unopened and
  // Open can be tried again.
  m_pSpectra = pSpectra;
  m_pAccess = std::move(pAccess);
  Trace("Got MSSpectra intf");
  m_bOpen = true;
  // A failure inside ReadFields only leaves a description; Open still returns S_OK.
  ReadFields();
  return S_OK;
}

void CMSAnalysis::ReadFields() {
  try {
    m_strMethodName = AnsiToWide(m_pAccess->GetMethodName());
    m_strSampleName = AnsiToWide(m_pAccess->GetSampleName());
    m_strAnalysisName = AnsiToWide(m_pAccess->GetAnalysisName());
    m_strOperatorName = AnsiToWide(m_pAccess->GetOperatorName());
    m_dateAnalysis = SecondsToLocalDate(m_pAccess->GetAnalysisDateTime());
  } catch (...) {
    ReportException(IDS_ERROR_ACCESS);
  }
}

STDMETHODIMP CMSAnalysis::get_MSSpectra(IMSSpectra** pVal) {
  if (!m_bOpen)
    return Error(IDS_ERROR_NOT_OPEN, E_FAIL);
  if (!pVal)
    return Error(IDS_ERROR_UNEXPECTED, E_UNEXPECTED);
  *pVal = m_pSpectra;
  // The caller gets its own reference, while the member keeps the one taken in Open.
  m_pSpectra->AddRef();
  return S_OK;
}

HRESULT CMSAnalysis::GetText(const std::wstring& strText, BSTR* pVal) {
  if (!m_bOpen)
    return Error(IDS_ERROR_NOT_OPEN, E_FAIL);
  if (!pVal)
    return Error(IDS_ERROR_POINTER, E_POINTER);
  *pVal = SysAllocStringLen(strText.data(), UINT(strText.size()));
  // The size is passed explicitly, so an empty field becomes an empty BSTR; null only comes from a
  // failed allocation.
  return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CMSAnalysis::get_OperatorName(BSTR* pVal) { return GetText(m_strOperatorName, pVal); }

STDMETHODIMP CMSAnalysis::get_AnalysisName(BSTR* pVal) { return GetText(m_strAnalysisName, pVal); }

STDMETHODIMP CMSAnalysis::get_SampleName(BSTR* pVal) { return GetText(m_strSampleName, pVal); }

STDMETHODIMP CMSAnalysis::get_MethodName(BSTR* pVal) { return GetText(m_strMethodName, pVal); }

STDMETHODIMP CMSAnalysis::get_AnalysisDateTime(DATE* pVal) {
  if (!m_bOpen)
    return Error(IDS_ERROR_NOT_OPEN, E_FAIL);
  if (!pVal)
    return Error(IDS_ERROR_POINTER, E_POINTER);
  *pVal = m_dateAnalysis;
  return S_OK;
}

void CMSAnalysis::FinalRelease() {
  if (!m_bOpen)
    return;
  Trace("\nAnalysis is trying to release MSSpectra collection");
  // Only this object's reference is dropped; a collection a client still holds stays alive.
  m_pSpectra->Release();
  m_pSpectra = nullptr;
  Trace("\n\nReleasing ZENIT::Analysis Interface");
  Trace("\nMSAnalysis released");
  // Objects a client still holds keep their own share of the access object.
  m_pAccess.reset();
  m_bOpen = false;
}
