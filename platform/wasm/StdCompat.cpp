// The number texts of std::to_chars and std::from_chars for a C++ library without their
// floating-point forms. The shortest digits come from {fmt}'s Dragonbox (the same digits every
// shortest round-trip algorithm finds); the layout around them is std::to_chars' own, so that a
// document written here is byte for byte the one the native tool writes.

#include "platform/StdCompat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#define FMT_HEADER_ONLY
#include <fmt/format.h>

namespace ZENIT::PLATFORM {

namespace {

std::to_chars_result Copy(char* pFirst, char* pLast, const char* pszText, size_t n) noexcept {
  if (static_cast<size_t>(pLast - pFirst) < n) return {pLast, std::errc::value_too_large};
  std::memcpy(pFirst, pszText, n);
  return {pFirst + n, std::errc()};
}

std::to_chars_result Printed(char* pFirst, char* pLast, const char* pszFormat, int nPrecision, double d) noexcept {
  char sz[400];  // the longest fixed text of a double with up to 60 decimals fits
  const int n = std::snprintf(sz, sizeof sz, pszFormat, nPrecision, d);
  if (n < 0 || static_cast<size_t>(n) >= sizeof sz) return {pLast, std::errc::value_too_large};
  return Copy(pFirst, pLast, sz, static_cast<size_t>(n));
}

// Floats and doubles alike: Dragonbox finds the digits of the type's own shortest text.
template <class Real>
std::to_chars_result ShortestOf(char* pFirst, char* pLast, Real d) noexcept {
  if (std::isnan(d)) return Copy(pFirst, pLast, std::signbit(d) ? "-nan" : "nan", std::signbit(d) ? 4 : 3);
  if (std::isinf(d)) return Copy(pFirst, pLast, d < 0 ? "-inf" : "inf", d < 0 ? 4 : 3);
  std::string strText;
  if (std::signbit(d)) strText += '-';
  if (d == 0) {
    strText += '0';
    return Copy(pFirst, pLast, strText.data(), strText.size());
  }
  const auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(d));
  const std::string strDigits = std::to_string(decimal.significand);
  const int nDigits = static_cast<int>(strDigits.size());
  const int nExponent = decimal.exponent;  // the value is digits x 10^exponent
  // std::to_chars writes fixed notation while it is not longer than the scientific one, which
  // for one digit means exponents -3..4 ("0.001", "10000") and for more -(digits + 3)..5.
  const int nLower = nDigits == 1 ? -3 : -(nDigits + 3);
  const int nUpper = nDigits == 1 ? 4 : 5;
  if (nExponent >= nLower && nExponent <= nUpper) {
    if (nExponent >= 0) {
      // Beyond 2^53 (2^24 for a float) the digits with zeros appended need not be the exact value, and
      // std::to_chars writes the exact value.
      constexpr Real EXACT_INTEGERS = static_cast<Real>(std::uint64_t{1} << std::numeric_limits<Real>::digits);
      if (std::fabs(d) >= EXACT_INTEGERS) return Printed(pFirst, pLast, "%.*f", 0, static_cast<double>(d));
      strText += strDigits;
      strText.append(static_cast<size_t>(nExponent), '0');
    } else if (nDigits + nExponent > 0) {
      strText += strDigits.substr(0, static_cast<size_t>(nDigits + nExponent));
      strText += '.';
      strText += strDigits.substr(static_cast<size_t>(nDigits + nExponent));
    } else {
      strText += "0.";
      strText.append(static_cast<size_t>(-(nDigits + nExponent)), '0');
      strText += strDigits;
    }
    return Copy(pFirst, pLast, strText.data(), strText.size());
  }
  strText += strDigits[0];
  if (nDigits > 1) {
    strText += '.';
    strText.append(strDigits, 1);
  }
  const int nScientific = nExponent + nDigits - 1;
  char szExponent[16];
  std::snprintf(szExponent, sizeof szExponent, "e%c%02d", nScientific < 0 ? '-' : '+', std::abs(nScientific));
  strText += szExponent;
  return Copy(pFirst, pLast, strText.data(), strText.size());
}

}  // namespace

std::to_chars_result OwnShortestChars(char* pFirst, char* pLast, double d) noexcept { return ShortestOf(pFirst, pLast, d); }

std::to_chars_result OwnShortestChars(char* pFirst, char* pLast, float f) noexcept { return ShortestOf(pFirst, pLast, f); }

// std::to_chars with a precision is printf's %.*f and %.*g in the "C" locale, which the
// browser's C library always uses.
std::to_chars_result OwnFixedChars(char* pFirst, char* pLast, double d, int nPrecision) noexcept {
  return Printed(pFirst, pLast, "%.*f", nPrecision, d);
}

std::to_chars_result OwnGeneralChars(char* pFirst, char* pLast, double d, int nPrecision) noexcept {
  return Printed(pFirst, pLast, "%.*g", nPrecision, d);
}

std::from_chars_result OwnParseDoubleChars(const char* pFirst, const char* pLast, double& d) noexcept {
  // std::from_chars takes no white space, no '+' and no hexadecimal form, all of which strtod
  // accepts: those texts end where std::from_chars would stop.
  const char* p = pFirst;
  if (p != pLast && *p == '-') ++p;
  if (p == pLast || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
                      *p == 'n' || *p == 'N'))
    return {pFirst, std::errc::invalid_argument};
  std::string strText(pFirst, pLast);
  if (p + 1 < pLast && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) strText.resize(static_cast<size_t>(p + 1 - pFirst));
  char* pEnd = nullptr;
  errno = 0;
  const double dValue = std::strtod(strText.c_str(), &pEnd);
  if (pEnd == strText.c_str()) return {pFirst, std::errc::invalid_argument};
  const char* pStop = pFirst + (pEnd - strText.c_str());
  if (errno == ERANGE && (dValue == 0 || std::isinf(dValue))) return {pStop, std::errc::result_out_of_range};
  d = dValue;
  return {pStop, std::errc()};
}

}  // namespace ZENIT::PLATFORM
