#pragma once
// The one module object of the server: the instance handle, the lock count that decides
// whether the library may be unloaded, and the type information cache that every IDispatch
// implementation of the library shares.

#include <windows.h>
#include <oaidl.h>

#include <string>

class CModule {
public:
  static CModule& Instance();

  // Called from DllMain only. Terminate drops the cached type information unless the process
  // itself is ending (then the automation runtime may already be gone).
  void Initialise(HINSTANCE hInstance);
  void Terminate(bool bProcessEnding);

  HINSTANCE GetInstance() const { return m_hInstance; }
  std::wstring GetModulePath() const;

  // Each live automation object and each shared class factory holds one lock.
  void Lock() { InterlockedIncrement(&m_nLockCount); }
  void Unlock() { InterlockedDecrement(&m_nLockCount); }
  LONG GetLockCount() const { return m_nLockCount; }

  // Type information of one of our interfaces, loaded on first use from the registered type
  // library and kept until the library unloads. The pointer is borrowed, not add-ref'ed.
  HRESULT GetTypeInfo(REFIID riid, LCID lcid, ITypeInfo** ppTypeInfo);

private:
  CModule();
  ~CModule();
  CModule(const CModule&) = delete;
  CModule& operator=(const CModule&) = delete;

  static constexpr int s_nMaxTypeInfos = 8;
  static constexpr LCID s_lcidTypeLib = 0x409;

  HINSTANCE m_hInstance = nullptr;
  volatile LONG m_nLockCount = 0;
  CRITICAL_SECTION m_csTypeInfo;
  ITypeLib* m_pTypeLib = nullptr;
  IID m_aTypeInfoIids[s_nMaxTypeInfos] = {};
  ITypeInfo* m_aTypeInfos[s_nMaxTypeInfos] = {};
  int m_nTypeInfos = 0;
};
