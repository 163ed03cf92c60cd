/*
 * Keeps the state shared across the process: the instance handle recorded at load, and a cache,
 * guarded by a critical section, that pairs each interface IID with the ITypeInfo taken from the
 * registered type library. GetTypeInfo fills the cache on demand and Terminate empties it.
 */
#include "Module.h"

#include <oleauto.h>

#include "Pelidor.h"

CModule& CModule::Instance() {
  static CModule module;
  return module;
}

CModule::CModule() { InitializeCriticalSection(&m_csTypeInfo); }

CModule::~CModule() { DeleteCriticalSection(&m_csTypeInfo); }

void CModule::Initialise(HINSTANCE hInstance) { m_hInstance = hInstance; }

void CModule::Terminate(bool bProcessEnding) {
  if (bProcessEnding)
    return;
  EnterCriticalSection(&m_csTypeInfo);
  // Releasing the entries and resetting the count lets a later GetTypeInfo load the library
  // afresh.
  for (int i = 0; i < m_nTypeInfos; ++i)
    m_aTypeInfos[i]->Release();
  m_nTypeInfos = 0;
  if (m_pTypeLib)
    m_pTypeLib->Release();
  m_pTypeLib = nullptr;
  LeaveCriticalSection(&m_csTypeInfo);
}

std::wstring CModule::GetModulePath() const {
  std::wstring strPath(MAX_PATH, L'\0');
  for (;;) {
    // A result equal to the buffer size means the path was cut short, so the buffer is doubled and
    // the call retried: a 300-character path fills 260, then fits in 520 and is trimmed to 300.
    DWORD nLength = GetModuleFileNameW(m_hInstance, strPath.data(), DWORD(strPath.size()));
    if (nLength == 0)
      return std::wstring();
    if (nLength < strPath.size()) {
      strPath.resize(nLength);
      return strPath;
    }
    strPath.resize(strPath.size() * 2);
  }
}

HRESULT CModule::GetTypeInfo(REFIID riid, LCID lcid, ITypeInfo** ppTypeInfo) {
  *ppTypeInfo = nullptr;
  HRESULT hr = S_OK;
  EnterCriticalSection(&m_csTypeInfo);
  for (int i = 0; i < m_nTypeInfos; ++i) {
    if (IsEqualIID(m_aTypeInfoIids[i], riid)) {
      *ppTypeInfo = m_aTypeInfos[i];
      break;
    }
  }
  if (!*ppTypeInfo) {
    // The library is registered for English (US) only; a caller of another or of the neutral
    // locale, which the registry lookup would not match, gets that one.
    if (!m_pTypeLib)
      hr = LoadRegTypeLib(LIBID_PELIDORLib, 1, 0, lcid, &m_pTypeLib);
    if (!m_pTypeLib)
      hr = LoadRegTypeLib(LIBID_PELIDORLib, 1, 0, s_lcidTypeLib, &m_pTypeLib);
    ITypeInfo* pTypeInfo = nullptr;
    if (SUCCEEDED(hr))
      hr = m_pTypeLib->GetTypeInfoOfGuid(riid, &pTypeInfo);
    // The cache holds at most eight interfaces; a ninth gets E_UNEXPECTED, and its info is
    // released so it does not leak.
    if (SUCCEEDED(hr) && m_nTypeInfos == s_nMaxTypeInfos) {
      pTypeInfo->Release();
      hr = E_UNEXPECTED;
    } else if (SUCCEEDED(hr)) {
      m_aTypeInfoIids[m_nTypeInfos] = riid;
      m_aTypeInfos[m_nTypeInfos++] = pTypeInfo;
      *ppTypeInfo = pTypeInfo;
    }
  }
  LeaveCriticalSection(&m_csTypeInfo);
  return hr;
}
