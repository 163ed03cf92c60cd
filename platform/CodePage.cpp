#include "platform/CodePage.h"

namespace ZENIT::PLATFORM {

// The code page itself (AnsiToUtf16, Utf16ToAnsi) belongs to each platform; what is built on it
// here is the UTF-8 side, the same everywhere.

namespace {

constexpr char32_t kReplacement = 0xFFFD;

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

// Characters outside the basic plane travel as a surrogate pair, which the code page conversion
// turns into a single '?'.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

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
  // The code page holds only basic-plane characters, so no surrogates come back.
  for (char16_t c : AnsiToUtf16(strAnsi)) AppendUtf8(out, c);
  return out;
}

std::string Utf8ToAnsi(const std::string& strUtf8) {
  std::u16string wide;
  wide.reserve(strUtf8.size());
  for (size_t i = 0; i < strUtf8.size();) AppendUtf16(wide, DecodeUtf8(strUtf8, i));
  return Utf16ToAnsi(wide);
}

}  // namespace ZENIT::PLATFORM
