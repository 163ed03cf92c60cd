#pragma once
// MSSpectrumEnumerator: walks an MSSpectra collection, handing out its spectra as VT_DISPATCH
// items. Its primary interface is IEnumVARIANT (what _NewEnum returns); IDispatch reaches the
// same operations late-bound through IMSSpectrumEnumerator, which is deliberately not
// answered by its own interface identifier.

#include <oaidl.h>

#include "AutomationObject.h"
#include "Pelidor.h"

class CMSSpectrumEnumerator : public CAutomationObject<IMSSpectrumEnumerator>,
                              public IEnumVARIANT {
public:
  CMSSpectrumEnumerator();

  // Holds a reference to the collection; nPosition items count as already passed.
  HRESULT Init(IMSSpectra* pCollection, LONG nPosition);

  PELIDOR_FORWARD_IUNKNOWN

  // Shared by IEnumVARIANT and IMSSpectrumEnumerator.
  STDMETHODIMP Next(ULONG celt, VARIANT* regelt, ULONG* pceltFetched) override;
  STDMETHODIMP Skip(ULONG celt) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumVARIANT** ppEnum) override;
  STDMETHODIMP Clone(IMSSpectrumEnumerator** ppEnum) override;

protected:
  IUnknown* FindInterface(REFIID riid) override;
  void FinalRelease() override;

private:
  // A new enumerator over the same collection at the same position.
  HRESULT MakeClone(CMSSpectrumEnumerator** ppClone);
  template <class TInterface>
  HRESULT CloneAs(TInterface** ppEnum);

  LONG m_nPosition = 0;
  IMSSpectra* m_pCollection = nullptr;
};
