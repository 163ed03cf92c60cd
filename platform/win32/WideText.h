#pragma once
// The wide spellings the Win32 calls take, of the code page strings every layer above passes:
// paths and texts cross into the system as UTF-16 and come back in the code page, so names the
// code page cannot hold come back with '?'. Internal to the Win32 side of the platform layer.

#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace ZENIT::PLATFORM {

inline std::wstring ToWide(const std::string& strAnsi) {
  const std::u16string s = AnsiToUtf16(strAnsi);
  return std::wstring(s.begin(), s.end());
}

// The same path with the native separator.
inline std::string WithBackslashes(std::string strPath) {
  for (char& c : strPath)
    if (c == '/') c = '\\';
  return strPath;
}

inline std::wstring ToWidePath(const std::string& strPath) { return ToWide(WithBackslashes(strPath)); }

inline std::string FromWide(std::wstring_view s) {
  return Utf16ToAnsi(std::u16string(s.begin(), s.end()));
}

}  // namespace ZENIT::PLATFORM
