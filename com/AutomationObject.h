#pragma once
// Base of the automation classes: a dual interface TInterface whose IDispatch half is served
// from the registered type library, ISupportErrorInfo answering for TInterface only, and the
// error reporting of the class (its CLSID as the source, TInterface as the interface).

#include <windows.h>
#include <oaidl.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ComObjectRoot.h"
#include "ErrorReporting.h"
#include "Module.h"
#include "ResourceIds.h"

template <class TInterface>
class CAutomationObject : public CComObjectRoot, public TInterface, public ISupportErrorInfo {
public:
  CAutomationObject(REFCLSID clsid, IUnknown* pOuter) : CComObjectRoot(pOuter), m_clsid(clsid) {}

  PELIDOR_FORWARD_IUNKNOWN

  STDMETHODIMP GetTypeInfoCount(UINT* pnCount) override {
    if (!pnCount)
      return E_POINTER;
    *pnCount = 1;
    return S_OK;
  }

  STDMETHODIMP GetTypeInfo(UINT nIndex, LCID lcid, ITypeInfo** ppTypeInfo) override {
    if (!ppTypeInfo)
      return E_POINTER;
    *ppTypeInfo = nullptr;
    if (nIndex != 0)
      return DISP_E_BADINDEX;
    HRESULT hr = CModule::Instance().GetTypeInfo(__uuidof(TInterface), lcid, ppTypeInfo);
    if (SUCCEEDED(hr))
      (*ppTypeInfo)->AddRef();
    return hr;
  }

  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT nNames, LCID lcid,
                             DISPID* rgDispId) override {
    if (!IsEqualIID(riid, IID_NULL))
      return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* pTypeInfo = nullptr;
    HRESULT hr = CModule::Instance().GetTypeInfo(__uuidof(TInterface), lcid, &pTypeInfo);
    return FAILED(hr) ? hr : pTypeInfo->GetIDsOfNames(rgszNames, nNames, rgDispId);
  }

  STDMETHODIMP Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pParams,
                      VARIANT* pResult, EXCEPINFO* pExcepInfo, UINT* pnArgErr) override {
    if (!IsEqualIID(riid, IID_NULL))
      return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* pTypeInfo = nullptr;
    HRESULT hr = CModule::Instance().GetTypeInfo(__uuidof(TInterface), lcid, &pTypeInfo);
    if (FAILED(hr))
      return hr;
    hr = pTypeInfo->Invoke(static_cast<TInterface*>(this), dispId, wFlags, pParams, pResult,
                           pExcepInfo, pnArgErr);
    // Some callers cannot tell a property from a method (JScript's Enumerator asks for
    // _NewEnum as a method): a property read called as a method is still a read.
    if (hr == DISP_E_MEMBERNOTFOUND && wFlags == DISPATCH_METHOD)
      hr = pTypeInfo->Invoke(static_cast<TInterface*>(this), dispId, DISPATCH_PROPERTYGET,
                             pParams, pResult, pExcepInfo, pnArgErr);
    return hr;
  }

  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override {
    return IsEqualIID(riid, __uuidof(TInterface)) ? S_OK : S_FALSE;
  }

protected:
  IUnknown* FindInterface(REFIID riid) override {
    if (IsEqualIID(riid, __uuidof(TInterface)) || IsEqualIID(riid, IID_IDispatch))
      return static_cast<TInterface*>(this);
    if (IsEqualIID(riid, IID_ISupportErrorInfo))
      return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
  }

  HRESULT Error(UINT nMessage, HRESULT hr) {
    return SetError(m_clsid, nMessage, __uuidof(TInterface), hr);
  }
  HRESULT Error(const std::string& strText, HRESULT hr) {
    return SetError(m_clsid, strText, __uuidof(TInterface), hr);
  }
  // Inside a catch block only.
  HRESULT ReportException(UINT nFallback, bool bNoAnalysisHasText = false) {
    return ReportAccessException(m_clsid, __uuidof(TInterface), nFallback, bNoAnalysisHasText);
  }
  // *pVal = read(), for a property that reads through the access layer.
  template <class TValue, class TRead>
  HRESULT ReadThroughAccess(TValue* pVal, TRead read) {
    if (!pVal)
      return Error(IDS_ERROR_POINTER, E_POINTER);
    try {
      *pVal = read();
    } catch (...) {
      return ReportException(IDS_ERROR_ACCESS);
    }
    return S_OK;
  }

private:
  const CLSID m_clsid;
};

// Creates an object of an automation class with its first reference; null when memory ran out.
template <class TObject, class... TArgs>
TObject* CreateAutomationObject(TArgs&&... args) {
  TObject* pObject = new (std::nothrow) TObject(std::forward<TArgs>(args)...);
  if (pObject)
    pObject->GetInnerUnknown()->AddRef();
  return pObject;
}

// Creates an object, lets init(object) prepare it and hands out its interface riid; when any
// step fails the half-made object is gone again.
template <class TObject, class TInit>
HRESULT CreateInitialised(TInit init, REFIID riid, void** ppv) {
  TObject* pObject = CreateAutomationObject<TObject>();
  if (!pObject)
    return E_OUTOFMEMORY;
  HRESULT hr = init(*pObject);
  if (SUCCEEDED(hr))
    hr = pObject->QueryInterface(riid, ppv);
  pObject->Release();
  return hr;
}

// Gives back the references to the children of a collection, last first.
template <class TInterface>
void ReleaseChildren(std::vector<TInterface*>& vecChildren) {
  while (!vecChildren.empty()) {
    vecChildren.back()->Release();
    vecChildren.pop_back();
  }
}
