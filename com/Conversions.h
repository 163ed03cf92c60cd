#pragma once
// Conversions between the access layer's values (8-bit ANSI texts, vectors of doubles, seconds
// since 1970) and automation values.

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <string>
#include <vector>

std::wstring AnsiToWide(const std::string& strText);

// A null BSTR is the empty text.
std::string BstrToAnsi(BSTR bstrText);

// A new BSTR owned by the caller; null only when memory ran out.
BSTR AnsiToBstr(const std::string& strText);

// Fills an [out] VARIANT with a VT_ARRAY | VT_R8 array, lower bound 0.
HRESULT DoublesToVariant(const std::vector<double>& vecValues, VARIANT* pVariant);

// Seconds since 1970-01-01 UTC as a local automation date; 0 for an instant before 1970,
// which the local-time conversion does not take.
DATE SecondsToLocalDate(std::int32_t nSeconds);
