/*
 * Turns numbers and second counts into text. Doubles take their shortest form from
 * PLATFORM::ShortestChars, and stored floats take theirs from the export layer's formatter. Both
 * forms append ".0" when the text has no point or exponent, so that a value never reads as an
 * integer. Second counts become a calendar date and time through day arithmetic on 400-year eras.
 */
#include "tools/pelidor/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "export/StoredNumberText.h"
#include "platform/StdCompat.h"

namespace ZENIT::PELIDOR {

void AppendDoubleText(std::string& strOut, double dValue) {
  std::array<char, 64> buffer;
  const auto result = PLATFORM::ShortestChars(buffer.data(), buffer.data() + buffer.size(), dValue);
  const std::string_view svText(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
  strOut += svText;
  // e.g. 3.0 gives "3", which becomes "3.0"; text with a point, an exponent, "nan" or "inf" stays
  // as it is.
  if (svText.find_first_of(".eEn") == std::string_view::npos) strOut += ".0";  // "n": nan, inf
}

std::string DoubleText(double dValue) {
  std::string strText;
  AppendDoubleText(strText, dValue);
  return strText;
}

std::string StoredFloatText(double dValue) {
  // Non-finite values skip the float formatter and give DoubleText's "nan", "inf" or "-inf".
  if (!std::isfinite(dValue)) return DoubleText(dValue);
  char szBuffer[EXPORT::STORED_FLOAT_CHARS_MAX];
  std::string strText(szBuffer, EXPORT::StoredFloatChars(szBuffer, dValue));
  if (strText.find_first_of(".eE") == std::string::npos) strText += ".0";
  return strText;
}

std::string DateTimeText(int64_t nSecondsSince1970) {
  constexpr int64_t SECONDS_PER_DAY = 86400;
  int64_t nDays = nSecondsSince1970 / SECONDS_PER_DAY;
  int64_t nSecondOfDay = nSecondsSince1970 % SECONDS_PER_DAY;
  // Integer division truncates toward zero, so negative counts need this step: -1 gives day -1 and
  // second 86399, that is 1969-12-31 23:59:59.
  if (nSecondOfDay < 0) {
    nSecondOfDay += SECONDS_PER_DAY;
    --nDays;
  }
  // Civil date of a day count (proleptic Gregorian calendar, eras of 400 years).
  const int64_t nShifted = nDays + 719468;
  // Counting days from 0000-03-01 puts the leap day at the end of each year. For day 0 this gives
  // a shifted count of 719468, era 4, day of era 135080, year of era 369, day of year 306 and
  // month index 10.
  const int64_t nEra = (nShifted >= 0 ? nShifted : nShifted - 146096) / 146097;
  const int64_t nDayOfEra = nShifted - nEra * 146097;
  const int64_t nYearOfEra = (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
  const int64_t nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
  const int64_t nMonthIndex = (5 * nDayOfYear + 2) / 153;
  const int64_t nDay = nDayOfYear - (153 * nMonthIndex + 2) / 5 + 1;
  // Month indexes count from March, so 10 and 11 are January and February of the next calendar
  // year, hence the +1 in nYear; the trace above gives 1970-01-01.
  const int64_t nMonth = nMonthIndex < 10 ? nMonthIndex + 3 : nMonthIndex - 9;
  const int64_t nYear = nYearOfEra + nEra * 400 + (nMonth <= 2 ? 1 : 0);

  char szText[128];
  std::snprintf(szText, sizeof szText, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(nYear),
                static_cast<long long>(nMonth), static_cast<long long>(nDay),
                static_cast<long long>(nSecondOfDay / 3600), static_cast<long long>(nSecondOfDay / 60 % 60),
                static_cast<long long>(nSecondOfDay % 60));
  return szText;
}

}  // namespace ZENIT::PELIDOR
