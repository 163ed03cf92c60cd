#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/Clock.h"

namespace ZENIT::PLATFORM {

namespace {

bool IsLeapYear(int nYear) { return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0; }

// Day of the week (0 = Sunday) of a proleptic Gregorian date, by Sakamoto's method.
int DayOfWeek(int nYear, int nMonth, int nDay) {
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (nMonth < 3) nYear -= 1;
  const int n = nYear + nYear / 4 - nYear / 100 + nYear / 400 + offsets[nMonth - 1] + nDay;
  return ((n % 7) + 7) % 7;
}

int DayOfYear(int nYear, int nMonth, int nDay) {
  static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return before[nMonth - 1] + nDay - 1 + (nMonth > 2 && IsLeapYear(nYear) ? 1 : 0);
}

}  // namespace

std::string FormatCalendarTime(const SCalendarTime& time, const std::string& strPattern) {
  // Stored dates are taken as they are, so the fields may be out of range; the C library's
  // formatter must never see such values (some runtimes abort on them), so they are clamped.
  std::tm tm{};
  tm.tm_year = std::clamp(time.nYear, 0, 9999) - 1900;
  tm.tm_mon = std::clamp(time.nMonth, 1, 12) - 1;
  tm.tm_mday = std::clamp(time.nDay, 1, 31);
  tm.tm_hour = std::clamp(time.nHour, 0, 23);
  tm.tm_min = std::clamp(time.nMinute, 0, 59);
  tm.tm_sec = std::clamp(time.nSecond, 0, 59);
  tm.tm_wday = DayOfWeek(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  tm.tm_yday = DayOfYear(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  tm.tm_isdst = 0;

  if (strPattern.empty()) return {};
  std::vector<char> buffer(256);
  for (;;) {
    const size_t n = std::strftime(buffer.data(), buffer.size(), strPattern.c_str(), &tm);
    if (n > 0) return std::string(buffer.data(), n);
    // 0 means "did not fit" or "empty result"; a generous buffer settles which.
    if (buffer.size() > 64 * strPattern.size() + 1024) return {};
    buffer.resize(buffer.size() * 4);
  }
}

}  // namespace ZENIT::PLATFORM
