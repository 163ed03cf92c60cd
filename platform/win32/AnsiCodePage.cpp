#include <windows.h>

#include <algorithm>
#include <climits>

#include "platform/CodePage.h"

namespace ZENIT::PLATFORM {

// The system's own Windows-1252 conversion. It is asked for no best-fit substitutes (which would
// turn an unknown letter into a look-alike) so that what the code page cannot hold becomes '?',
// as everywhere else.

namespace {

constexpr UINT kCodePage = 1252;

// The conversion calls take int lengths; longer texts go through in pieces.
constexpr size_t kPiece = INT_MAX / 4;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A surrogate pair is one character and must become one '?', but some implementations of the
// conversion answer each half: pairs are replaced by U+FFFD, which no code page holds, first.
std::u16string WithPairsReplaced(const std::u16string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const bool bPair = IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1]);
    out += bPair ? u'\uFFFD' : s[i];
    if (bPair) ++i;
  }
  return out;
}

}  // namespace

std::u16string AnsiToUtf16(const std::string& strAnsi) {
  std::u16string out;
  for (size_t nStart = 0; nStart < strAnsi.size(); nStart += kPiece) {
    const int nIn = static_cast<int>(std::min(kPiece, strAnsi.size() - nStart));
    const int nOut = ::MultiByteToWideChar(kCodePage, 0, strAnsi.data() + nStart, nIn, nullptr, 0);
    const size_t nOld = out.size();
    out.resize(nOld + static_cast<size_t>(nOut));
    ::MultiByteToWideChar(kCodePage, 0, strAnsi.data() + nStart, nIn, reinterpret_cast<wchar_t*>(&out[nOld]), nOut);
  }
  return out;
}

std::string Utf16ToAnsi(const std::u16string& strUtf16) {
  const bool bHasPairs = std::any_of(strUtf16.begin(), strUtf16.end(), IsHighSurrogate);
  const std::u16string strSingle = bHasPairs ? WithPairsReplaced(strUtf16) : std::u16string();
  const std::u16string& s = bHasPairs ? strSingle : strUtf16;
  std::string out;
  for (size_t nStart = 0; nStart < s.size(); nStart += kPiece) {
    const auto* pIn = reinterpret_cast<const wchar_t*>(s.data() + nStart);
    const int nIn = static_cast<int>(std::min(kPiece, s.size() - nStart));
    const int nOut = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, pIn, nIn, nullptr, 0, "?", nullptr);
    const size_t nOld = out.size();
    out.resize(nOld + static_cast<size_t>(nOut));
    ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, pIn, nIn, &out[nOld], nOut, "?", nullptr);
  }
  return out;
}

}  // namespace ZENIT::PLATFORM
