/*
 * Turns failures into an error object on the calling thread plus a returned HRESULT. Both SetError
 * overloads end in SetErrorText, which uses the class's ProgID as the source, the interface as the
 * GUID and a string-table or ready-made text as the description. ReportAccessException rethrows
 * the exception in flight to sort access-layer exceptions into texts, so it may only run inside a
 * catch block.
 */
#include "ErrorReporting.h"

#include <objbase.h>
#include <oleauto.h>

#include "access/AccessInterfaces.h"

#include "Conversions.h"
#include "Module.h"
#include "ResourceIds.h"

using namespace ZENIT::CORVANEACCESS;

namespace {

// Error descriptions name the versioned ProgID the class registered under; without a
// registration the source is simply left empty.
std::wstring SourceOf(REFCLSID clsid) {
  LPOLESTR pszProgId = nullptr;
  // ProgIDFromCLSID allocates the text with the task allocator, which is why it is freed with
  // CoTaskMemFree once it has been copied.
  if (FAILED(ProgIDFromCLSID(clsid, &pszProgId)) || !pszProgId)
    return std::wstring();
  std::wstring strSource(pszProgId);
  CoTaskMemFree(pszProgId);
  return strSource;
}

HRESULT SetErrorText(REFCLSID clsid, const std::wstring& strText, REFIID riid, HRESULT hr) {
  ICreateErrorInfo* pCreate = nullptr;
  // If no error object can be created, the HRESULT is still returned, only without a description.
  if (SUCCEEDED(CreateErrorInfo(&pCreate))) {
    std::wstring strSource = SourceOf(clsid);
    pCreate->SetGUID(riid);
    pCreate->SetSource(const_cast<LPOLESTR>(strSource.c_str()));
    pCreate->SetDescription(const_cast<LPOLESTR>(strText.c_str()));
    pCreate->SetHelpFile(nullptr);
    pCreate->SetHelpContext(0);
    IErrorInfo* pErrorInfo = nullptr;
    if (SUCCEEDED(pCreate->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&pErrorInfo)))) {
      // This replaces any description already set on the thread; SetErrorInfo keeps its own
      // reference, so the local one is released straight away.
      SetErrorInfo(0, pErrorInfo);
      pErrorInfo->Release();
    }
    pCreate->Release();
  }
  // A zero hr would read as success to the caller, so it becomes DISP_E_EXCEPTION; S_FALSE and
  // real failures pass through unchanged.
  return hr == 0 ? DISP_E_EXCEPTION : hr;
}

}  // namespace

std::wstring LoadMessage(UINT nMessage) {
  WCHAR szText[1024];
  // LoadStringW truncates to the 1024-character buffer and returns the length it copied without a
  // terminator; 0 means the table has no such string.
  int nLength = LoadStringW(CModule::Instance().GetInstance(), nMessage, szText, 1024);
  if (nLength <= 0)
    return L"Unknown Error";
  return std::wstring(szText, nLength);
}

HRESULT SetError(REFCLSID clsid, UINT nMessage, REFIID riid, HRESULT hr) {
  return SetErrorText(clsid, LoadMessage(nMessage), riid, hr);
}

HRESULT SetError(REFCLSID clsid, const std::string& strText, REFIID riid, HRESULT hr) {
  return SetErrorText(clsid, AnsiToWide(strText), riid, hr);
}

HRESULT ReportAccessException(REFCLSID clsid, REFIID riid, UINT nFallback,
                              bool bNoAnalysisHasText) {
  try {
    // Rethrowing with no exception being handled would call std::terminate, so every caller must
    // be inside a catch block.
    throw;
  } catch (const RIXONoAnalysisException& e) {
    if (bNoAnalysisHasText)
      return SetError(clsid, e.GetErrorMessage(), riid, E_FAIL);
    return SetError(clsid, nFallback, riid, E_FAIL);
  } catch (const RIXOAnalysisCorruptException& e) {
    return SetError(clsid, e.GetErrorMessage(), riid, E_FAIL);
  } catch (const RIXOUnexpectedException&) {
    return SetError(clsid, IDS_ERROR_UNEXPECTED, riid, E_FAIL);
  } catch (...) {
    return SetError(clsid, nFallback, riid, E_FAIL);
  }
}

void Trace(const char* pszText) { OutputDebugStringA(pszText); }
