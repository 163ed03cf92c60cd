#pragma once
// What the server's tests share as a COM client: the server DLL registered for the whole run,
// a small owning pointer, and the thread's error description read back after a call.

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "Pelidor.h"

// Owns one reference.
template <class T>
class CRef {
public:
  CRef() = default;
  ~CRef() { Reset(); }
  CRef(const CRef&) = delete;
  CRef& operator=(const CRef&) = delete;
  T* operator->() const { return m_p; }
  T* Get() const { return m_p; }
  T** Out() {
    Reset();
    return &m_p;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  void Reset() {
    if (m_p)
      m_p->Release();
    m_p = nullptr;
  }

private:
  T* m_p = nullptr;
};

// Owns a BSTR.
class CText {
public:
  CText() = default;
  explicit CText(const wchar_t* psz) : m_bstr(SysAllocString(psz)) {}
  ~CText() { SysFreeString(m_bstr); }
  CText(const CText&) = delete;
  CText& operator=(const CText&) = delete;
  BSTR Get() const { return m_bstr; }
  BSTR* Out() {
    SysFreeString(m_bstr);
    m_bstr = nullptr;
    return &m_bstr;
  }
  std::wstring Str() const { return std::wstring(m_bstr, SysStringLen(m_bstr)); }

private:
  BSTR m_bstr = nullptr;
};

// Owns a VARIANT.
struct SVariant : VARIANT {
  SVariant() { VariantInit(this); }
  ~SVariant() { VariantClear(this); }
  SVariant(const SVariant&) = delete;
  SVariant& operator=(const SVariant&) = delete;
  std::vector<double> Doubles() const;  // of a VT_ARRAY | VT_R8
};

struct SErrorDescription {
  std::wstring strSource;
  std::wstring strDescription;
  GUID iid = GUID_NULL;
  bool bPresent = false;
};

// Windows path ("Z:\...") of a path of the build machine.
std::wstring WindowsPath(const std::string& strPath);
// The server under test, as registered for the run, and its module handle.
std::wstring ServerPath();
HMODULE ServerModule();
HRESULT CallServerExport(HMODULE hModule, const char* pszName);

// Clears the thread's error description, so that a test sees only what the next call sets.
void ClearError();
// Takes (and so clears) the thread's error description.
SErrorDescription TakeError();

// A new MSAnalysis created by ProgID, as a client does.
HRESULT CreateAnalysis(IMSAnalysis** ppAnalysis);
// Path of an analysis of the stand-in access layer ("good.d", "corrupt.d", ...).
std::wstring FakeAnalysisPath(const wchar_t* pszName);
// Creates an analysis and opens the stand-in's analysis of that name with a cleared error
// description; the result of Open.
HRESULT CreateAndOpen(const wchar_t* pszName, CRef<IMSAnalysis>& analysis);
// The description a failure of the stand-in's "broken.d" gives in spectrum k: 1 raises the
// corrupt exception, 2 the unexpected one, 3 a foreign one.
std::wstring BrokenSpectrumDescription(LONG nPosition);
// A created and opened analysis; fails the test when either step fails.
void OpenFakeAnalysis(const wchar_t* pszName, CRef<IMSAnalysis>& analysis);
// Spectrum k (1-based) of an opened analysis.
void GetSpectrum(IMSAnalysis* pAnalysis, LONG nPosition, CRef<IMSSpectrum>& spectrum);

// A VARIANT index holding a 32-bit integer or a text.
VARIANT IntIndex(LONG n);
VARIANT NameIndex(BSTR bstrName);
