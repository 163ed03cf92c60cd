/*
 * Reads the realtime clock and splits its seconds into calendar fields with the reentrant gmtime_r
 * and localtime_r.
 */
#include <ctime>

#include "platform/Clock.h"

namespace ZENIT::PLATFORM {

namespace {
// tm counts years from 1900 and months from 0, hence the two offsets.
SCalendarTime FromTm(const std::tm& tm, int nMillisecond) {
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, nMillisecond};
}
}  // namespace

SCalendarTime GetSystemTimeUtc() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm{};
  gmtime_r(&now.tv_sec, &tm);
  // Nanoseconds truncate to milliseconds, so 999999999 ns gives 999.
  return FromTm(tm, static_cast<int>(now.tv_nsec / 1000000));
}

int64_t GetUnixTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

SCalendarTime ToLocalTime(int64_t nUnixTime) {
  const time_t t = static_cast<time_t>(nUnixTime);
  std::tm tm{};
  localtime_r(&t, &tm);
  return FromTm(tm, 0);
}

}  // namespace ZENIT::PLATFORM
