#include "platform/CodePage.h"

#include <cstdint>

namespace ZENIT::PLATFORM {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five positions the code page leaves
// undefined map to the C1 controls of the same value, as the platform's own conversion does.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t AnsiToCodePoint(unsigned char c) {
  return (c >= 0x80 && c < 0xA0) ? kHighTable[c - 0x80] : c;
}

char CodePointToAnsi(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHighTable[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at i, advancing i; malformed input yields U+FFFD and skips one byte.
char32_t DecodeUtf8(const std::string& s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int nMore = 0;
  char32_t cp = 0, nMin = 0;
  if (b0 < 0x80) { ++i; return b0; }
  if ((b0 & 0xE0) == 0xC0) { nMore = 1; cp = b0 & 0x1F; nMin = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { nMore = 2; cp = b0 & 0x0F; nMin = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { nMore = 3; cp = b0 & 0x07; nMin = 0x10000; }
  else { ++i; return kReplacement; }
  if (i + static_cast<size_t>(nMore) >= s.size()) { ++i; return kReplacement; }
  for (int k = 1; k <= nMore; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) { ++i; return kReplacement; }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < nMin || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return kReplacement; }
  i += static_cast<size_t>(nMore) + 1;
  return cp;
}

}  // namespace

std::string AnsiToUtf8(const std::string& strAnsi) {
  std::string out;
  out.reserve(strAnsi.size());
  for (char c : strAnsi) AppendUtf8(out, AnsiToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToAnsi(const std::string& strUtf8) {
  std::string out;
  out.reserve(strUtf8.size());
  for (size_t i = 0; i < strUtf8.size();) out += CodePointToAnsi(DecodeUtf8(strUtf8, i));
  return out;
}

std::u16string AnsiToUtf16(const std::string& strAnsi) {
  std::u16string out;
  out.reserve(strAnsi.size());
  for (char c : strAnsi) out += static_cast<char16_t>(AnsiToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf16ToAnsi(const std::u16string& strUtf16) {
  std::string out;
  out.reserve(strUtf16.size());
  for (size_t i = 0; i < strUtf16.size(); ++i) {
    char32_t cp = strUtf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < strUtf16.size() && strUtf16[i + 1] >= 0xDC00 && strUtf16[i + 1] <= 0xDFFF) {
      ++i;  // a pair outside the code page's reach
      cp = kReplacement;
    }
    out += CodePointToAnsi(cp);
  }
  return out;
}

}  // namespace ZENIT::PLATFORM
