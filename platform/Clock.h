#pragma once
// The system clock and local-time conversion.

#include <cstdint>
#include <string>

namespace ZENIT::PLATFORM {

struct SCalendarTime {
  int nYear = 0, nMonth = 0, nDay = 0;  // month 1..12, day 1..31
  int nHour = 0, nMinute = 0, nSecond = 0, nMillisecond = 0;
};

// Current UTC time of the system clock.
SCalendarTime GetSystemTimeUtc();

// Seconds since 1970-01-01 00:00:00 UTC of the system clock.
int64_t GetUnixTime();

// Local calendar time of a UTC second count (the process' time zone).
SCalendarTime ToLocalTime(int64_t nUnixTime);

// strftime over the given fields, taken as they are (no zone conversion).
std::string FormatCalendarTime(const SCalendarTime& time, const std::string& strPattern);

}  // namespace ZENIT::PLATFORM
