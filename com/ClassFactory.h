#pragma once
// The class factory of MSAnalysis. It holds a module lock while it has two or more
// references, so that a client keeping it alive beyond the one reference COM itself holds
// keeps the library loaded. Aggregation is allowed only through IUnknown.

#include <windows.h>
#include <unknwn.h>

class CClassFactory : public IClassFactory {
public:
  CClassFactory();
  virtual ~CClassFactory();
  CClassFactory(const CClassFactory&) = delete;
  CClassFactory& operator=(const CClassFactory&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override;
  STDMETHODIMP LockServer(BOOL bLock) override;

private:
  CRITICAL_SECTION m_csRef;
  LONG m_nRef = 0;
};
