/*
 * Turns a variable's number into the text clients see, following its description. MakeValueText
 * picks the case: an enumerated text, a date or time built from the integer, the description's own
 * printf format, or a plain "%f"/"%ld" form. A stored format is used only after SingleConversion
 * has checked it conversion by conversion. FormattedText then passes exactly the argument type
 * that conversion reads, since a mismatched printf argument is undefined behaviour.
 */
#include "VUDA/VUDAZel/ZelVarTabValueText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace ZENIT::VUDA::ZEL {

namespace {

constexpr const char* INTEGER_CONVERSIONS = "diouxXc";
constexpr const char* FLOATING_CONVERSIONS = "feEgG";
constexpr const char* FORMAT_FLAGS = "-+ #0";
constexpr const char* PLAIN_FLOAT_FORMAT = "%f";
constexpr const char* PLAIN_INTEGER_FORMAT = "%ld";
constexpr const char* DATE_FORMAT = "%2d.%02d.%4d";
constexpr const char* TIME_FORMAT = "%2d:%02d";
constexpr char DATE_PREFIX = 'D';
constexpr char TIME_PREFIX = 'T';
constexpr double ENUM_FLOAT_TOLERANCE = 0.001;

// Formats the arguments with a format whose conversions take exactly those argument types.
template <class... TArgs>
std::string Format(const char* szFormat, TArgs... args) {
  // Most texts fit the first attempt; a longer one is written again at its measured length.
  char arrShort[64];
  // snprintf returns the length the whole text needs, not the length written, so 64 or more means
  // arrShort was cut short. A negative result is an encoding error and, like an empty text, gives
  // the empty string.
  const int nLength = std::snprintf(arrShort, sizeof arrShort, szFormat, args...);
  if (nLength <= 0) return {};
  if (static_cast<size_t>(nLength) < sizeof arrShort) return std::string(arrShort, static_cast<size_t>(nLength));
  std::vector<char> vecBuffer(static_cast<size_t>(nLength) + 1);
  std::snprintf(vecBuffer.data(), vecBuffer.size(), szFormat, args...);
  return std::string(vecBuffer.data(), static_cast<size_t>(nLength));
}

int32_t TruncateToInt32(float fValue) {
  const double dValue = fValue;
  // The bounds are exclusive and sit one past the int32 range, so anything that truncates into the
  // range passes: -2147483648.5 gives INT32_MIN, 3.9 gives 3 and -3.9 gives -3. NaN fails both
  // comparisons and also becomes INT32_MIN.
  if (!(dValue > -2147483649.0 && dValue < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(dValue);
}

std::string PlainText(const SVariableNumber& value) {
  return value.bFloat ? Format(PLAIN_FLOAT_FORMAT, static_cast<double>(value.fValue))
                      : Format(PLAIN_INTEGER_FORMAT, static_cast<long>(value.nValue));
}

bool Contains(const char* szSet, char c) { return c != '\0' && std::strchr(szSet, c) != nullptr; }

// Reads up to FORMAT_MAX_FIELD digits; false when the number is larger.
bool SkipField(const std::string& strFormat, size_t& i) {
  int nValue = 0;
  while (i < strFormat.size() && strFormat[i] >= '0' && strFormat[i] <= '9') {
    nValue = nValue * 10 + (strFormat[i] - '0');
    // Checked after each digit, so "100" fails at its third digit and a long run of digits cannot
    // overflow nValue. A leading '0' was already taken as a flag.
    if (nValue > FORMAT_MAX_FIELD) return false;
    ++i;
  }
  return true;
}

// The conversion character of a format that holds exactly one allowed conversion (see the
// header); nullopt for any other format.
std::optional<char> SingleConversion(const std::string& strFormat) {
  std::optional<char> conversion;
  for (size_t i = 0; i < strFormat.size(); ++i) {
    if (strFormat[i] != '%') continue;
    ++i;
    // A "%%" literal is passed over. A '%' at the very end reaches the size check below and
    // rejects the format.
    if (i < strFormat.size() && strFormat[i] == '%') continue;
    while (i < strFormat.size() && Contains(FORMAT_FLAGS, strFormat[i])) ++i;
    if (!SkipField(strFormat, i)) return std::nullopt;
    if (i < strFormat.size() && strFormat[i] == '.') {
      ++i;
      if (!SkipField(strFormat, i)) return std::nullopt;
    }
    if (i >= strFormat.size() || conversion) return std::nullopt;
    const char c = strFormat[i];
    if (!Contains(INTEGER_CONVERSIONS, c) && !Contains(FLOATING_CONVERSIONS, c)) return std::nullopt;
    conversion = c;
  }
  return conversion;
}

std::string FormattedText(const std::string& strFormat, const SVariableNumber& value) {
  // The rule is picked by any matching character anywhere in the format, literal text included.
  // "%.2f sec" holds 'c', so 3.7 takes the integer rule and prints "3.00 sec".
  const bool bIntegerRule = strFormat.find_first_of(INTEGER_CONVERSIONS) != std::string::npos;
  const bool bFloatingRule = !bIntegerRule && strFormat.find_first_of(FLOATING_CONVERSIONS) != std::string::npos;
  if (!bIntegerRule && !bFloatingRule) return PlainText(value);
  const std::optional<char> conversion = SingleConversion(strFormat);
  if (!conversion) return PlainText(value);

  const int32_t nInteger = value.bFloat ? TruncateToInt32(value.fValue) : value.nValue;
  const double dNumber = bIntegerRule ? static_cast<double>(nInteger)
                                      : (value.bFloat ? static_cast<double>(value.fValue) : value.nValue);
  // The argument takes the type the conversion reads; the number is the one the rule chose.
  if (Contains(FLOATING_CONVERSIONS, *conversion)) return Format(strFormat.c_str(), dNumber);
  if (*conversion == 'd' || *conversion == 'i' || *conversion == 'c') return Format(strFormat.c_str(), nInteger);
  // o, u, x and X read an unsigned int, which gets the integer's bit pattern: -1 with "%x" prints
  // "ffffffff".
  return Format(strFormat.c_str(), static_cast<unsigned int>(static_cast<uint32_t>(nInteger)));
}

// Enumerated text of the first matching key, if any.
std::optional<std::string> EnumeratedText(const CGenericVarTabEntry& entry, const SVariableNumber& value) {
  const size_t nKeys = std::min(entry.m_vecEnumKeys.size(), entry.m_vecEnumTexts.size());
  for (size_t i = 0; i < nKeys; ++i) {
    const char* szKey = entry.m_vecEnumKeys[i].c_str();
    // A key that is not a number parses as 0. A float value of 2.0005 matches the key "2".
    const bool bMatch = value.bFloat
                            ? std::fabs(static_cast<double>(value.fValue) - std::strtod(szKey, nullptr)) <
                                  ENUM_FLOAT_TOLERANCE
                            : static_cast<long>(value.nValue) == std::strtol(szKey, nullptr, 10);
    if (bMatch) return entry.m_vecEnumTexts[i];
  }
  return std::nullopt;
}

}  // namespace

std::string MakeValueText(const CGenericVarTabEntry& entry, const SVariableNumber& value) {
  // Enumeration wins over any format. A value with no matching key falls back to the plain form,
  // not to the format.
  if (!entry.m_vecEnumKeys.empty()) {
    std::optional<std::string> text = EnumeratedText(entry, value);
    return text ? std::move(*text) : PlainText(value);
  }
  const std::string& strFormat = entry.m_strFormat;
  if (strFormat.empty()) return PlainText(value);
  const int32_t nInteger = value.bFloat ? TruncateToInt32(value.fValue) : value.nValue;
  // The integer is split as yyyymmdd: 12345678 gives day 78, month 56 and year 1234, printed as
  // "78.56.1234".
  if (strFormat[0] == DATE_PREFIX)
    return Format(DATE_FORMAT, nInteger % 100, (nInteger % 10000) / 100, nInteger / 10000);
  // Read as hhmm: 905 gives " 9:05".
  if (strFormat[0] == TIME_PREFIX) return Format(TIME_FORMAT, nInteger / 100, nInteger % 100);
  return FormattedText(strFormat, value);
}

}  // namespace ZENIT::VUDA::ZEL
