#include "platform/CodePage.h"

namespace ZENIT::PLATFORM {

// POSIX systems have no Windows-1252 conversion of their own (iconv is optional and its tables
// differ at the undefined positions), so the code page is this table.

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five positions the code page leaves
// undefined map to the C1 controls of the same value, as the Windows conversion does.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t AnsiToCodeUnit(unsigned char c) {
  return (c >= 0x80 && c < 0xA0) ? kHighTable[c - 0x80] : c;
}

char CodeUnitToAnsi(char16_t cu) {
  if (cu < 0x80 || (cu >= 0xA0 && cu <= 0xFF)) return static_cast<char>(cu);
  for (int i = 0; i < 32; ++i)
    if (kHighTable[i] == cu) return static_cast<char>(0x80 + i);
  return '?';
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string AnsiToUtf16(const std::string& strAnsi) {
  std::u16string out;
  out.reserve(strAnsi.size());
  for (char c : strAnsi) out += AnsiToCodeUnit(static_cast<unsigned char>(c));
  return out;
}

std::string Utf16ToAnsi(const std::u16string& strUtf16) {
  std::string out;
  out.reserve(strUtf16.size());
  for (size_t i = 0; i < strUtf16.size(); ++i) {
    // A pair is one character outside the code page's reach: one '?', not two.
    if (IsHighSurrogate(strUtf16[i]) && i + 1 < strUtf16.size() && IsLowSurrogate(strUtf16[i + 1])) {
      ++i;
      out += '?';
      continue;
    }
    out += CodeUnitToAnsi(strUtf16[i]);
  }
  return out;
}

}  // namespace ZENIT::PLATFORM
