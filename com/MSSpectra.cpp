/*
 * Implements the spectra collection. Init opens a spectra access object from the analysis and
 * builds one child per spectrum, each held in m_vecChildren with one reference. get_Item counts
 * again on every call, adds children when the count has grown, and maps its 1-based index onto the
 * vector. _NewEnum hands out an enumerator that holds the collection and reads only through
 * get_Count and get_Item.
 */
#include "MSSpectra.h"

#include "MSSpectrum.h"
#include "MSSpectrumEnumerator.h"
#include "ResourceIds.h"

CMSSpectra::CMSSpectra() : CAutomationObject(CLSID_MSSpectra, nullptr) {}

HRESULT CMSSpectra::Init(const AnalysisAccessPtr& pAnalysis) {
  try {
    m_pSpectra = OpenSpectraAccess(pAnalysis);
    Trace("\nGetting ZENIT::SpectraIntf");
  } catch (...) {
    return ReportException(IDS_ERROR_POINTER_ACCESS);
  }
  if (!m_pSpectra)
    return Error(IDS_ERROR_POINTER_ACCESS, E_FAIL);
  return MakeChildren();
}

HRESULT CMSSpectra::MakeChildren() {
  LONG nCount = 0;
  HRESULT hr = get_Count(&nCount);
  if (FAILED(hr))
    return hr;
  Trace("\nGetting Additional MSSpectrum Interfaces for vector:");
  // Starting at the current size means a later call only adds newly counted spectra; for example,
  // 3 children and a count of 5 make indices 3 and 4.
  for (int nIndex = int(m_vecChildren.size()); nIndex < nCount; ++nIndex) {
    IMSSpectrum* pSpectrum = nullptr;
    hr = MakeSpectrum(nIndex, &pSpectrum);
    if (FAILED(hr))
      return hr;
    m_vecChildren.push_back(pSpectrum);
  }
  return S_OK;
}

HRESULT CMSSpectra::MakeSpectrum(int nIndex, IMSSpectrum** ppSpectrum) {
  HRESULT hr = CreateInitialised<CMSSpectrum>(
      [&](CMSSpectrum& spectrum) { return spectrum.Init(m_pSpectra, nIndex); }, IID_IMSSpectrum,
      reinterpret_cast<void**>(ppSpectrum));
  if (FAILED(hr))
    return Error(IDS_ERROR_CREATE_SPECTRUM, E_FAIL);
  Trace("\nGetting MSSpectrum Intf");
  return S_OK;
}

STDMETHODIMP CMSSpectra::get_Count(LONG* pVal) {
  return ReadThroughAccess(pVal, [&] { return m_pSpectra->GetNumberOfSpectra(); });
}

STDMETHODIMP CMSSpectra::get_Item(LONG index, IMSSpectrum** pVal) {
  if (!pVal)
    return Error(IDS_ERROR_POINTER, E_POINTER);
  *pVal = nullptr;
  LONG nCount = 0;
  // A failed recount is ignored here, and the children made so far serve the request.
  if (SUCCEEDED(get_Count(&nCount)) && nCount > LONG(m_vecChildren.size())) {
    HRESULT hr = MakeChildren();
    if (FAILED(hr))
      return hr;
  }
  // The index is 1-based: index 1 is m_vecChildren[0], the spectrum at access index 0.
  if (index < 1 || index > LONG(m_vecChildren.size()))
    return Error(IDS_ERROR_INDEX, E_INVALIDARG);
  // QueryInterface adds the reference the caller receives; the vector keeps its own.
  HRESULT hr = m_vecChildren[index - 1]->QueryInterface(IID_IMSSpectrum,
                                                        reinterpret_cast<void**>(pVal));
  if (FAILED(hr))
    return Error(IDS_ERROR_RETRIEVE_SPECTRUM, hr);
  return S_OK;
}

STDMETHODIMP CMSSpectra::get__NewEnum(IUnknown** pVal) {
  if (!pVal)
    return Error(IDS_ERROR_POINTER, E_POINTER);
  *pVal = nullptr;
  // Position 0 means no item has been passed yet; the enumerator's Init takes a reference to this
  // collection.
  HRESULT hr = CreateInitialised<CMSSpectrumEnumerator>(
      [&](CMSSpectrumEnumerator& enumerator) { return enumerator.Init(this, 0); }, IID_IUnknown,
      reinterpret_cast<void**>(pVal));
  if (FAILED(hr))
    return Error(IDS_ERROR_CREATE_ENUMERATOR, E_FAIL);
  Trace("\nMSSpectrumEnumerator Interface created");
  return S_OK;
}

void CMSSpectra::FinalRelease() {
  Trace("\nReleasing vector's MSSpectrum objects");
  // ReleaseChildren is applied to the children's references, while clients keep any spectra they
  // still hold.
  ReleaseChildren(m_vecChildren);
  Trace("\nReleasing ZENIT::SpectraIntf");
  // Spectra a client still holds keep their own share of the spectra object.
  m_pSpectra.reset();
  Trace("\nMSSpectra released");
}
