/*
 * Prepares text for the UTF-8 exports. Stored analysis texts are converted from the code page and
 * scrubbed of control bytes that XML forbids, while command-line paths are kept when they are
 * already valid UTF-8. Strings are also escaped, turned into XML names, or formatted as numbers
 * and UTC timestamps. The functions keep no state, and the Append forms write onto the caller's
 * string so one buffer can collect a whole document.
 */
#include "export/XmlText.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/StdCompat.h"
#include "platform/CodePage.h"

namespace ZENIT::EXPORT {

namespace {

// U+FFFD as its three UTF-8 bytes, so one forbidden byte grows to three in the output.
constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

bool IsAsciiLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view svText) noexcept {
  for (size_t i = 0; i < svText.size();) {
    const auto nLead = static_cast<unsigned char>(svText[i]);
    // The lead byte decides the length: 0x80 to 0xC1 are continuation bytes or overlong two-byte
    // leads, and 0xF5 and above would exceed U+10FFFF, so both give 0 and fail.
    const size_t nLength = nLead < 0x80 ? 1 : nLead < 0xC2 ? 0 : nLead < 0xE0 ? 2 : nLead < 0xF0 ? 3 : nLead < 0xF5 ? 4 : 0;
    if (nLength == 0 || i + nLength > svText.size()) return false;
    // Keeps the lead's payload bits, e.g. for a 3-byte lead 0x7F >> 3 = 0x0F, so E2 82 AC builds
    // 0x2, then 0x82, then 0x20AC.
    uint32_t nCode = nLength == 1 ? nLead : nLead & (0x7Fu >> nLength);
    for (size_t k = 1; k < nLength; ++k) {
      const auto nByte = static_cast<unsigned char>(svText[i + k]);
      if ((nByte & 0xC0) != 0x80) return false;
      nCode = (nCode << 6) | (nByte & 0x3Fu);
    }
    const uint32_t nSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), surrogates and code points past
    // U+10FFFF.
    if (nCode < nSmallest[nLength] || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF)) return false;
    i += nLength;
  }
  return true;
}

}  // namespace

std::string TextFromPath(const std::string& strText) {
  // Any byte string that decodes as UTF-8 is kept unchanged, so a Windows-1252 name whose bytes
  // happen to form valid UTF-8 is read as UTF-8.
  return IsValidUtf8(strText) ? strText : PLATFORM::AnsiToUtf8(strText);
}

std::string XmlSafeTextFromAnalysis(const std::string& strAnsi) {
  const std::string strUtf8 = PLATFORM::AnsiToUtf8(strAnsi);
  std::string strSafe;
  strSafe.reserve(strUtf8.size());
  for (char c : strUtf8) {
    const auto nByte = static_cast<unsigned char>(c);
    // Checked byte by byte after conversion: every byte of a multi-byte UTF-8 sequence is 0x80 or
    // above, so only ASCII control bytes match.
    if (nByte < 0x20 && c != '\t' && c != '\n' && c != '\r') strSafe += REPLACEMENT_CHARACTER;
    else strSafe += c;
  }
  return strSafe;
}

void AppendXmlEscaped(std::string& strOut, std::string_view svText) {
  for (char c : svText) {
    switch (c) {
      case '&': strOut += "&amp;"; break;
      case '<': strOut += "&lt;"; break;
      case '>': strOut += "&gt;"; break;
      case '"': strOut += "&quot;"; break;
      case '\'': strOut += "&apos;"; break;
      // An attribute value would turn these into spaces when read.
      case '\t': strOut += "&#9;"; break;
      case '\n': strOut += "&#10;"; break;
      case '\r': strOut += "&#13;"; break;
      default: strOut += c;
    }
  }
}

std::string MakeXmlId(std::string_view svText) {
  std::string strId;
  for (char c : svText)
    strId += IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '_' || c == '.' ? c : '_';
  if (strId.empty() || !(IsAsciiLetter(strId.front()) || strId.front() == '_')) strId.insert(strId.begin(), '_');
  return strId;
}

void AppendDouble(std::string& strOut, double dValue) {
  if (std::isnan(dValue)) {
    strOut += "NaN";
    return;
  }
  if (std::isinf(dValue)) {
    strOut += dValue > 0 ? "INF" : "-INF";
    return;
  }
  char szBuffer[32];
  const auto result = PLATFORM::ShortestChars(szBuffer, szBuffer + sizeof szBuffer, dValue);
  strOut.append(szBuffer, result.ptr);
}

std::string DoubleText(double dValue) {
  std::string strText;
  AppendDouble(strText, dValue);
  return strText;
}

std::string XmlDateTimeUtc(int64_t nSecondsSince1970) {
  using namespace std::chrono;
  // Flooring to whole days keeps times before 1970 right: -1 gives 1969-12-31 and 23:59:59, not a
  // negative time of day.
  const sys_seconds time{seconds{nSecondsSince1970}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<seconds> clock{time - day};
  char szText[40];
  std::snprintf(szText, sizeof szText, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return szText;
}

}  // namespace ZENIT::EXPORT
