#pragma once
// How every automation member reports a failure: a failing HRESULT together with the calling
// thread's error description (source = the ProgID of the reporting class, text from the
// string table or ready-made), and how access-layer exceptions become such descriptions.

#include <windows.h>
#include <oaidl.h>

#include <string>

// Sets the thread's error description and returns hr (DISP_E_EXCEPTION for 0).
HRESULT SetError(REFCLSID clsid, UINT nMessage, REFIID riid, HRESULT hr);
HRESULT SetError(REFCLSID clsid, const std::string& strText, REFIID riid, HRESULT hr);

// The string table entry, or "Unknown Error" when the number has none.
std::wstring LoadMessage(UINT nMessage);

// To be called inside a catch block: describes the exception in flight. The analysis-corrupt
// exception gives its own text (the access layer's message, which names the analysis path), the unexpected one message 109, the no-analysis exception its
// text only where bNoAnalysisHasText (opening), anything else nFallback. Returns E_FAIL.
HRESULT ReportAccessException(REFCLSID clsid, REFIID riid, UINT nFallback,
                              bool bNoAnalysisHasText = false);

// Short texts for a debugger attached to the server; they carry no data.
void Trace(const char* pszText);
