/*
 * Converts texts to UTF-8 for output. Texts stored in the analysis always go through the ANSI
 * conversion. Texts made from the path are converted only when they fail a strict UTF-8 check,
 * which rejects overlong forms, surrogates and code points above 0x10FFFF.
 */
#include "tools/pelidor/OutputText.h"

#include <cstdint>

#include "platform/CodePage.h"

namespace ZENIT::PELIDOR {

std::string TextFromAnalysis(const std::string& strAnsi) { return PLATFORM::AnsiToUtf8(strAnsi); }

std::string TextFromPath(const std::string& strText) {
  return IsValidUtf8(strText) ? strText : PLATFORM::AnsiToUtf8(strText);
}

bool IsValidUtf8(const std::string& strText) noexcept {
  const size_t n = strText.size();
  size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(strText[i]);
    size_t nFollowing = 0;
    uint32_t nCode = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      nFollowing = 1;
      nCode = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      nFollowing = 2;
      nCode = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      nFollowing = 3;
      nCode = c & 0x07u;
    } else {
      return false;
    }
    // n - i - 1 counts the bytes after the lead byte, e.g. a lone 0xE2 at the end leaves 0, fewer
    // than the 2 needed.
    if (n - i - 1 < nFollowing) return false;
    for (size_t k = 1; k <= nFollowing; ++k) {
      const auto cc = static_cast<unsigned char>(strText[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits, e.g. ED A0 80 builds 0xD800, a surrogate, which the
      // check after the loop rejects.
      nCode = (nCode << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and code points beyond Unicode.
    if ((nFollowing == 2 && nCode < 0x800) || (nFollowing == 3 && nCode < 0x10000) ||
        (nCode >= 0xD800 && nCode <= 0xDFFF) || nCode > 0x10FFFF)
      return false;
    i += nFollowing + 1;
  }
  return true;
}

}  // namespace ZENIT::PELIDOR
