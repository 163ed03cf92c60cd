/*
 * Hands out CMSAnalysis objects and counts its own references under m_csRef. The module lock is
 * taken when the count reaches two and given back when it falls to one.
 */
#include "ClassFactory.h"

#include "MSAnalysis.h"
#include "Module.h"

CClassFactory::CClassFactory() { InitializeCriticalSection(&m_csRef); }

CClassFactory::~CClassFactory() { DeleteCriticalSection(&m_csRef); }

STDMETHODIMP CClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv)
    return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CClassFactory::AddRef() {
  EnterCriticalSection(&m_csRef);
  LONG nRef = ++m_nRef;
  // Only the step from one to two takes the lock, and only the step from two to one in Release
  // gives it back, so locks and unlocks stay paired.
  if (nRef == 2)
    CModule::Instance().Lock();
  LeaveCriticalSection(&m_csRef);
  return ULONG(nRef);
}

STDMETHODIMP_(ULONG) CClassFactory::Release() {
  EnterCriticalSection(&m_csRef);
  LONG nRef = --m_nRef;
  if (nRef == 1)
    CModule::Instance().Unlock();
  LeaveCriticalSection(&m_csRef);
  // Deletion comes only after leaving the critical section, because the destructor deletes
  // m_csRef.
  if (nRef == 0)
    delete this;
  return ULONG(nRef);
}

STDMETHODIMP CClassFactory::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) {
  if (!ppv)
    return E_POINTER;
  *ppv = nullptr;
  if (pOuter && !IsEqualIID(riid, IID_IUnknown))
    return CLASS_E_NOAGGREGATION;
  CMSAnalysis* pObject = CreateAutomationObject<CMSAnalysis>(pOuter);
  if (!pObject)
    return E_OUTOFMEMORY;
  // The inner unknown's own reference goes once the query has added the caller's.
  IUnknown* pInner = pObject->GetInnerUnknown();
  HRESULT hr = pInner->QueryInterface(riid, ppv);
  pInner->Release();
  return hr;
}

STDMETHODIMP CClassFactory::LockServer(BOOL bLock) {
  if (bLock)
    CModule::Instance().Lock();
  else
    CModule::Instance().Unlock();
  return S_OK;
}
