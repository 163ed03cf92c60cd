#pragma once
// Conversion between the ANSI code page of the stored texts (Windows-1252) and Unicode.
// Characters that the target cannot hold become '?'; malformed UTF-8 becomes U+FFFD.

#include <string>

namespace ZENIT::PLATFORM {

std::string AnsiToUtf8(const std::string& strAnsi);
std::string Utf8ToAnsi(const std::string& strUtf8);
std::u16string AnsiToUtf16(const std::string& strAnsi);
std::string Utf16ToAnsi(const std::u16string& strUtf16);

}  // namespace ZENIT::PLATFORM
