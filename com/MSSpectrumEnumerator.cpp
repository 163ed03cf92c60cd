/*
 * Implements the enumerator. m_nPosition counts the items already handed out, so Next fetches
 * collection items from position + 1 onward through get_Item, which is 1-based. The count is asked
 * again on every Next, so spectra the collection gains later are seen. Clones share the collection
 * through their own reference and copy the position.
 */
#include "MSSpectrumEnumerator.h"

#include "ResourceIds.h"

CMSSpectrumEnumerator::CMSSpectrumEnumerator()
    : CAutomationObject(CLSID_MSSpectrumEnumerator, nullptr) {}

HRESULT CMSSpectrumEnumerator::Init(IMSSpectra* pCollection, LONG nPosition) {
  if (!pCollection)
    return Error("IMSSpectrumEnumerator::Init: Unexpected error.", E_UNEXPECTED);
  m_pCollection = pCollection;
  // This reference is held until FinalRelease, so the collection outlives the enumerator.
  m_pCollection->AddRef();
  m_nPosition = nPosition;
  return S_OK;
}

IUnknown* CMSSpectrumEnumerator::FindInterface(REFIID riid) {
  if (IsEqualIID(riid, IID_IEnumVARIANT))
    return static_cast<IEnumVARIANT*>(this);
  if (IsEqualIID(riid, IID_IMSSpectrumEnumerator))
    return nullptr;
  return CAutomationObject::FindInterface(riid);
}

STDMETHODIMP CMSSpectrumEnumerator::Next(ULONG celt, VARIANT* regelt, ULONG* pceltFetched) {
  if (celt > 0 && !regelt)
    return Error(IDS_ERROR_POINTER, E_POINTER);
  LONG nCount = 0;
  HRESULT hr = m_pCollection->get_Count(&nCount);
  if (FAILED(hr))
    return hr;
  // For example, with a count of 3 and position 3, every item has been handed out: S_FALSE comes
  // back with no item fetched and pceltFetched untouched.
  if (m_nPosition + 1 > nCount) {
    if (celt > 0)
      V_VT(&regelt[0]) = VT_ERROR;
    // The end is reported like an error, but against the collection's interface.
    SetError(CLSID_MSSpectrumEnumerator, "IMSSpectrumEnumerator::Next: Index out of range.",
             IID_IMSSpectra, S_FALSE);
    return S_FALSE;
  }
  // Without pceltFetched, at most one item may be requested.
  if (pceltFetched)
    *pceltFetched = 0;
  else if (celt >= 2)
    return Error(
        "IMSSpectrumEnumerator::Next: Request for multiple items without means of report how "
        "many returned.",
        E_INVALIDARG);
  // Every slot is initialised before any fetch, so a failure part way leaves the remaining slots
  // VT_EMPTY.
  for (ULONG i = 0; i < celt; ++i)
    VariantInit(&regelt[i]);
  for (ULONG i = 0; i < celt; ++i) {
    // The position moves before the fetch, so position 0 fetches item 1, and a failing get_Item
    // still uses up that position.
    ++m_nPosition;
    IMSSpectrum* pSpectrum = nullptr;
    hr = m_pCollection->get_Item(m_nPosition, &pSpectrum);
    if (FAILED(hr))
      return Error("IMSSpectrumEnumerator::Next: call to get_Item failed.", hr);
    V_VT(&regelt[i]) = VT_DISPATCH;
    // get_Item's reference passes into the VARIANT, and the caller releases it by clearing it.
    V_DISPATCH(&regelt[i]) = pSpectrum;
    if (pceltFetched)
      ++*pceltFetched;
  }
  return S_OK;
}

STDMETHODIMP CMSSpectrumEnumerator::Skip(ULONG celt) {
  // There is no bounds check: skipping past the end makes the next Next report the end.
  m_nPosition += LONG(celt);
  return S_OK;
}

STDMETHODIMP CMSSpectrumEnumerator::Reset() {
  m_nPosition = 0;
  return S_OK;
}

HRESULT CMSSpectrumEnumerator::MakeClone(CMSSpectrumEnumerator** ppClone) {
  *ppClone = CreateAutomationObject<CMSSpectrumEnumerator>();
  if (!*ppClone)
    return E_OUTOFMEMORY;
  // Init adds a reference to the collection, so the clone holds one of its own.
  HRESULT hr = (*ppClone)->Init(m_pCollection, m_nPosition);
  if (FAILED(hr)) {
    (*ppClone)->Release();
    *ppClone = nullptr;
  }
  return hr;
}

STDMETHODIMP CMSSpectrumEnumerator::Clone(IEnumVARIANT** ppEnum) { return CloneAs(ppEnum); }

STDMETHODIMP CMSSpectrumEnumerator::Clone(IMSSpectrumEnumerator** ppEnum) {
  return CloneAs(ppEnum);
}

template <class TInterface>
HRESULT CMSSpectrumEnumerator::CloneAs(TInterface** ppEnum) {
  if (!ppEnum)
    return Error(IDS_ERROR_POINTER, E_POINTER);
  CMSSpectrumEnumerator* pClone = nullptr;
  // On failure pClone is null, so the caller receives null; the pointer conversion picks the base
  // that matches the Clone overload.
  HRESULT hr = MakeClone(&pClone);
  *ppEnum = pClone;
  return hr;
}

void CMSSpectrumEnumerator::FinalRelease() {
  Trace("\nReleasing MSSpectrumEnumerator");
  if (m_pCollection)
    m_pCollection->Release();
  m_pCollection = nullptr;
}
