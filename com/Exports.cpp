// The four entry points of the in-process server and its load and unload.

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>

#include "ClassFactory.h"
#include "Module.h"
#include "Pelidor.h"
#include "Registrar.h"
#include "ResourceIds.h"

namespace {

// Every class of the library is registered; only those with a CLSID here can be created.
struct SClassRow {
  // Resource id of the registry script that is applied for this class on register and unregister.
  UINT nRegistryScript;
  const CLSID* pclsid;
  // Null for classes made only from inside the library; DllGetClassObject skips those rows, so
  // only MSAnalysis gets a class factory.
  const CLSID* pCreatable;
};

const SClassRow aClasses[] = {
    {IDR_MSANALYSIS, &CLSID_MSAnalysis, &CLSID_MSAnalysis},
    {IDR_MSSPECTRA, &CLSID_MSSpectra, nullptr},
    {IDR_MSSPECTRUM, &CLSID_MSSpectrum, nullptr},
    {IDR_MSSPECTRUMENUMERATOR, &CLSID_MSSpectrumEnumerator, nullptr},
    {IDR_MSSPECTRUMPARAMETERS, &CLSID_MSSpectrumParameters, nullptr},
    {IDR_MSSPECTRUMPARAMETER, &CLSID_MSSpectrumParameter, nullptr},
};

std::wstring GuidText(REFGUID guid) {
  WCHAR szGuid[40] = {};
  // 40 characters hold the 38-character braced GUID text plus its terminator.
  StringFromGUID2(guid, szGuid, 40);
  return szGuid;
}

HRESULT ApplyScripts(CRegistrar::EMode eMode) {
  std::wstring strModule = CModule::Instance().GetModulePath();
  HRESULT hrFirstFailure = S_OK;
  for (const SClassRow& row : aClasses) {
    // A fresh registrar for each row keeps one class's replacements out of the next; only CLSID
    // differs between rows.
    CRegistrar registrar;
    registrar.AddReplacement(L"MODULE", CRegistrar::Quote(strModule));
    registrar.AddReplacement(L"CLSID", GuidText(*row.pclsid));
    registrar.AddReplacement(L"LIBID", GuidText(LIBID_PELIDORLib));
    HRESULT hr = registrar.ApplyResource(CModule::Instance().GetInstance(), row.nRegistryScript,
                                         eMode);
    // Every script is still applied after a failure, and the first failing code is the one
    // returned; for example, failures in rows 2 and 4 return row 2's code.
    if (FAILED(hr) && SUCCEEDED(hrFirstFailure))
      hrFirstFailure = hr;
  }
  return hrFirstFailure;
}

// The type library is resource TYPELIB 1 of the library file, or a .tlb file beside it.
HRESULT LoadOwnTypeLib(REGKIND eKind, ITypeLib** ppTypeLib) {
  std::wstring strModule = CModule::Instance().GetModulePath();
  HRESULT hr = LoadTypeLibEx(strModule.c_str(), eKind, ppTypeLib);
  if (FAILED(hr)) {
    // Only a dot after the last path separator counts as the extension, so a path like C:\a.b\lib
    // stays whole and becomes C:\a.b\lib.tlb.
    size_t nDot = strModule.find_last_of(L'.');
    if (nDot != std::wstring::npos && strModule.find_first_of(L"\\/", nDot) == std::wstring::npos)
      strModule.erase(nDot);
    hr = LoadTypeLibEx((strModule + L".tlb").c_str(), eKind, ppTypeLib);
  }
  return hr;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD nReason, LPVOID pReserved) {
  if (nReason == DLL_PROCESS_ATTACH) {
    // The module is set up before any other entry point can reach CModule.
    CModule::Instance().Initialise(hInstance);
    DisableThreadLibraryCalls(hInstance);
  } else if (nReason == DLL_PROCESS_DETACH) {
    // A non-null pReserved at detach means the process is ending rather than the library being
    // unloaded, and this is passed on to Terminate.
    CModule::Instance().Terminate(pReserved != nullptr);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (!ppv)
    return E_POINTER;
  *ppv = nullptr;
  for (const SClassRow& row : aClasses) {
    if (!row.pCreatable || !IsEqualCLSID(*row.pCreatable, rclsid))
      continue;
    // The nothrow form turns an allocation failure into E_OUTOFMEMORY instead of an exception
    // crossing the COM boundary.
    CClassFactory* pFactory = new (std::nothrow) CClassFactory;
    if (!pFactory)
      return E_OUTOFMEMORY;
    // The local reference keeps the factory alive through QueryInterface, so after Release only a
    // reference handed out in *ppv remains.
    pFactory->AddRef();
    HRESULT hr = pFactory->QueryInterface(riid, ppv);
    pFactory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// S_FALSE keeps the library loaded while the module's lock count is nonzero.
STDAPI DllCanUnloadNow() { return CModule::Instance().GetLockCount() == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() {
  HRESULT hr = ApplyScripts(CRegistrar::EMode::Register);
  if (FAILED(hr))
    return hr;
  ITypeLib* pTypeLib = nullptr;
  // The type library is reached only when every script succeeded; REGKIND_REGISTER registers the
  // library as it loads it.
  hr = LoadOwnTypeLib(REGKIND_REGISTER, &pTypeLib);
  if (SUCCEEDED(hr))
    pTypeLib->Release();
  return hr;
}

STDAPI DllUnregisterServer() {
  // Unregistering goes on even when a script fails, and only the script result is returned; the
  // type-library steps never change it.
  HRESULT hr = ApplyScripts(CRegistrar::EMode::Remove);
  ITypeLib* pTypeLib = nullptr;
  if (SUCCEEDED(LoadOwnTypeLib(REGKIND_NONE, &pTypeLib))) {
    TLIBATTR* pAttr = nullptr;
    if (SUCCEEDED(pTypeLib->GetLibAttr(&pAttr))) {
      // Older automation runtimes lack the call; the library then stays registered.
      using UnRegisterTypeLibFn = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);
      // GetModuleHandleW only finds a library that is already loaded; nothing is loaded here.
      HMODULE hOleAut = GetModuleHandleW(L"oleaut32.dll");
      auto pfnUnRegister = hOleAut ? reinterpret_cast<UnRegisterTypeLibFn>(reinterpret_cast<void*>(
                                         GetProcAddress(hOleAut, "UnRegisterTypeLib")))
                                   : nullptr;
      if (pfnUnRegister)
        pfnUnRegister(pAttr->guid, pAttr->wMajorVerNum, pAttr->wMinorVerNum, pAttr->lcid,
                      pAttr->syskind);
      // The attributes belong to the type library, so they are returned before it is released.
      pTypeLib->ReleaseTLibAttr(pAttr);
    }
    pTypeLib->Release();
  }
  return hr;
}
