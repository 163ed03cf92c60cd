/*
 * Every object holds a module lock from construction to destruction, and its inner unknown keeps
 * the count in the owner's m_nRef with interlocked operations.
 */
#include "ComObjectRoot.h"

#include "Module.h"

CComObjectRoot::CComObjectRoot(IUnknown* pOuter)
    : m_inner(this), m_pControlling(pOuter ? pOuter : &m_inner) {
  CModule::Instance().Lock();
}

CComObjectRoot::~CComObjectRoot() { CModule::Instance().Unlock(); }

STDMETHODIMP CComObjectRoot::CInnerUnknown::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv)
    return E_POINTER;
  // IUnknown is answered with the inner unknown itself, so its identity stays the same whatever
  // interface was asked for.
  IUnknown* pInterface = IsEqualIID(riid, IID_IUnknown) ? this : m_pOwner->FindInterface(riid);
  *ppv = pInterface;
  if (!pInterface)
    return E_NOINTERFACE;
  pInterface->AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CComObjectRoot::CInnerUnknown::AddRef() {
  return InterlockedIncrement(&m_pOwner->m_nRef);
}

STDMETHODIMP_(ULONG) CComObjectRoot::CInnerUnknown::Release() {
  LONG nRef = InterlockedDecrement(&m_pOwner->m_nRef);
  if (nRef == 0) {
    m_pOwner->m_nRef = 1;
    m_pOwner->FinalRelease();
    delete m_pOwner;
  }
  return ULONG(nRef);
}
