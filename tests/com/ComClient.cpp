/*
 * Implements the COM client helpers the server's tests share. A gtest global environment registers
 * the server DLL in SetUp before any test and unregisters it in TearDown, and ServerModule caches
 * the one module handle that both steps and the tests use. MSAnalysis objects are created by
 * ProgID and opened on fake analysis paths. CreateAndOpen clears the thread's error description
 * right before Open, so a TakeError afterwards reports only what Open set.
 */
#include "ComClient.h"

#include <gtest/gtest.h>

std::vector<double> SVariant::Doubles() const {
  std::vector<double> vecValues;
  // Any other variant type, including VT_EMPTY, yields an empty vector rather than a failure.
  if (V_VT(this) != (VT_ARRAY | VT_R8))
    return vecValues;
  // Upper starts below lower, so if the bound queries leave them untouched the loop runs zero
  // times.
  LONG nLower = 0, nUpper = -1;
  SafeArrayGetLBound(V_ARRAY(this), 1, &nLower);
  SafeArrayGetUBound(V_ARRAY(this), 1, &nUpper);
  for (LONG i = nLower; i <= nUpper; ++i) {
    double d = 0;
    SafeArrayGetElement(V_ARRAY(this), &i, &d);
    vecValues.push_back(d);
  }
  return vecValues;
}

std::wstring WindowsPath(const std::string& strPath) {
  // For example "/tmp/a.dll" becomes "Z:\tmp\a.dll"; each byte is widened on its own.
  std::wstring strResult = L"Z:";
  for (char c : strPath)
    strResult += c == '/' ? L'\\' : wchar_t(static_cast<unsigned char>(c));
  return strResult;
}

std::wstring ServerPath() { return WindowsPath(PELIDOR_COM_SERVER); }

HMODULE ServerModule() {
  // Function-local static: the library is loaded on the first call only and kept for the rest of
  // the run, and a failed load stays null.
  static HMODULE hModule = LoadLibraryW(ServerPath().c_str());
  return hModule;
}

HRESULT CallServerExport(HMODULE hModule, const char* pszName) {
  auto pfn = reinterpret_cast<HRESULT(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(hModule, pszName)));
  // A missing export yields E_NOTIMPL instead of a call through a null pointer.
  return pfn ? pfn() : E_NOTIMPL;
}

void ClearError() { SetErrorInfo(0, nullptr); }

SErrorDescription TakeError() {
  SErrorDescription error;
  IErrorInfo* pInfo = nullptr;
  // With no error object set, the result keeps bPresent false and empty strings.
  if (GetErrorInfo(0, &pInfo) != S_OK || !pInfo)
    return error;
  CText source, description;
  pInfo->GetSource(source.Out());
  pInfo->GetDescription(description.Out());
  pInfo->GetGUID(&error.iid);
  pInfo->Release();
  error.strSource = source.Str();
  error.strDescription = description.Str();
  error.bPresent = true;
  return error;
}

HRESULT CreateAnalysis(IMSAnalysis** ppAnalysis) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"Pelidor.MSAnalysis", &clsid);
  if (FAILED(hr))
    return hr;
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IMSAnalysis,
                          reinterpret_cast<void**>(ppAnalysis));
}

std::wstring FakeAnalysisPath(const wchar_t* pszName) {
  return std::wstring(L"C:\\analyses\\") + pszName;
}

HRESULT CreateAndOpen(const wchar_t* pszName, CRef<IMSAnalysis>& analysis) {
  HRESULT hr = CreateAnalysis(analysis.Out());
  if (FAILED(hr))
    return hr;
  CText path(FakeAnalysisPath(pszName).c_str());
  ClearError();
  return analysis->Open(path.Get());
}

std::wstring BrokenSpectrumDescription(LONG nPosition) {
  if (nPosition == 1)
    return L"The analysis file " + FakeAnalysisPath(L"broken.d") + L"\\analysis.zel is corrupt.";
  // Every position other than 1 and 2 gives the third description.
  return nPosition == 2 ? L"Unexpected Error" : L"Error accessing Trap data file";
}

void OpenFakeAnalysis(const wchar_t* pszName, CRef<IMSAnalysis>& analysis) {
  ASSERT_EQ(S_OK, CreateAndOpen(pszName, analysis));
}

void GetSpectrum(IMSAnalysis* pAnalysis, LONG nPosition, CRef<IMSSpectrum>& spectrum) {
  CRef<IMSSpectra> spectra;
  ASSERT_EQ(S_OK, pAnalysis->get_MSSpectra(spectra.Out()));
  ASSERT_EQ(S_OK, spectra->get_Item(nPosition, spectrum.Out()));
}

VARIANT IntIndex(LONG n) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = n;
  return v;
}

VARIANT NameIndex(BSTR bstrName) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  // The BSTR is stored as is, so the caller keeps ownership and must keep it alive while the
  // VARIANT is used.
  V_BSTR(&v) = bstrName;
  return v;
}

namespace {

// The server is registered once for the run and unregistered at its end, so that the run
// leaves the prefix as it found it.
class CServerRegistration : public testing::Environment {
public:
  void SetUp() override {
    // COM is initialized apartment-threaded on the thread that runs the tests, before the server
    // is loaded.
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ASSERT_NE(nullptr, ServerModule()) << "cannot load the server";
    ASSERT_EQ(S_OK, CallServerExport(ServerModule(), "DllRegisterServer"));
  }
  void TearDown() override {
    // The unregister result is ignored so teardown always goes on to CoUninitialize.
    CallServerExport(ServerModule(), "DllUnregisterServer");
    CoUninitialize();
  }
};

// Registering at static initialization makes gtest run the environment around all tests without a
// custom main.
const testing::Environment* const pRegistration =
    testing::AddGlobalTestEnvironment(new CServerRegistration);

}  // namespace
