/*
 * Converts between the access layer's ANSI strings, double vectors and Unix-second times and the
 * automation types BSTR, SAFEARRAY VARIANT and DATE. Each text conversion first asks the Win32
 * converter for the output size with a null buffer, then converts into a string of exactly that
 * length, so no terminator is ever counted.
 */
#include "Conversions.h"

#include <oleauto.h>

#include <algorithm>

std::wstring AnsiToWide(const std::string& strText) {
  if (strText.empty())
    return std::wstring();
  // The explicit input length means embedded null characters are converted too, and a failing size
  // query returns 0, which gives an empty result.
  int nLength = MultiByteToWideChar(CP_ACP, 0, strText.data(), int(strText.size()), nullptr, 0);
  std::wstring strWide(nLength, L'\0');
  MultiByteToWideChar(CP_ACP, 0, strText.data(), int(strText.size()), strWide.data(), nLength);
  return strWide;
}

std::string BstrToAnsi(BSTR bstrText) {
  // SysStringLen returns 0 for a null BSTR, which is how a null BSTR becomes the empty text here.
  int nWide = int(SysStringLen(bstrText));
  if (nWide == 0)
    return std::string();
  int nLength = WideCharToMultiByte(CP_ACP, 0, bstrText, nWide, nullptr, 0, nullptr, nullptr);
  std::string strText(nLength, '\0');
  WideCharToMultiByte(CP_ACP, 0, bstrText, nWide, strText.data(), nLength, nullptr, nullptr);
  return strText;
}

BSTR AnsiToBstr(const std::string& strText) {
  std::wstring strWide = AnsiToWide(strText);
  return SysAllocStringLen(strWide.data(), UINT(strWide.size()));
}

HRESULT DoublesToVariant(const std::vector<double>& vecValues, VARIANT* pVariant) {
  VariantInit(pVariant);
  // An empty vector still gets a zero-length array, so the caller receives an empty VT_R8 array
  // rather than VT_EMPTY.
  SAFEARRAY* pArray = SafeArrayCreateVector(VT_R8, 0, ULONG(vecValues.size()));
  if (!pArray)
    return E_OUTOFMEMORY;
  if (!vecValues.empty()) {
    void* pData = nullptr;
    HRESULT hr = SafeArrayAccessData(pArray, &pData);
    if (FAILED(hr)) {
      SafeArrayDestroy(pArray);
      return hr;
    }
    // The array was created as VT_R8 with one slot per element, so its data is a contiguous block
    // that holds the whole vector.
    std::copy(vecValues.begin(), vecValues.end(), static_cast<double*>(pData));
    SafeArrayUnaccessData(pArray);
  }
  V_VT(pVariant) = VT_ARRAY | VT_R8;
  V_ARRAY(pVariant) = pArray;
  return S_OK;
}

DATE SecondsToLocalDate(std::int32_t nSeconds) {
  if (nSeconds < 0)
    return 0;
  // FILETIME counts 100 ns ticks from 1601-01-01; 1970 is 11644473600 seconds later.
  ULONGLONG nTicks = (ULONGLONG(nSeconds) + 11644473600ULL) * 10000000ULL;
  // FILETIME takes the 64-bit tick count as low and high 32-bit halves; for example, 0 seconds
  // gives 116444736000000000 ticks.
  FILETIME utc{DWORD(nTicks & 0xFFFFFFFFu), DWORD(nTicks >> 32)};
  SYSTEMTIME utcTime, localTime;
  DATE date = 0;
  // Any failing step gives 0 rather than a partial date; the null time-zone argument selects the
  // zone currently in effect.
  if (!FileTimeToSystemTime(&utc, &utcTime) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &localTime) ||
      !SystemTimeToVariantTime(&localTime, &date))
    return 0;
  return date;
}
