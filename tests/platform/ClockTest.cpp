/*
 * Checks the platform clock: the current UTC calendar time and Unix time lie in plausible ranges,
 * formatting fills strftime-style fields from the stored values including weekday and day of year,
 * out-of-range fields are clamped, and the local time of the epoch falls near it.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"

using namespace ZENIT::PLATFORM;

TEST(Clock, SystemTimeIsAPlausibleUtcCalendarTime) {
  const auto now = GetSystemTimeUtc();
  EXPECT_GE(now.nYear, 2024);
  EXPECT_GE(now.nMonth, 1);
  EXPECT_LE(now.nMonth, 12);
  EXPECT_LT(now.nMillisecond, 1000);
  EXPECT_GT(GetUnixTime(), 1700000000);
}

TEST(Clock, FormatsFieldsAsGivenIncludingTheWeekday) {
  const SCalendarTime t{2004, 1, 2, 3, 4, 5, 0};
  EXPECT_EQ(FormatCalendarTime(t, "%Y-%m-%d %H:%M:%S"), "2004-01-02 03:04:05");
  EXPECT_EQ(FormatCalendarTime(t, "%a %j"), "Fri 002");
  // 2004 is a leap year, so 1 March is day 31 + 29 + 1 = 61.
  EXPECT_EQ(FormatCalendarTime({2004, 3, 1, 0, 0, 0, 0}, "%j"), "061");
  EXPECT_EQ(FormatCalendarTime(t, ""), "");
}

TEST(Clock, OutOfRangeStoredFieldsAreClampedNotPassedOn) {
  EXPECT_EQ(FormatCalendarTime({2004, 200, 0, 99, 99, 99, 0}, "%Y-%m-%d %H:%M:%S"), "2004-12-01 23:59:59");
}

TEST(Clock, LocalTimeOfTheEpochIsWithinADayOfIt) {
  const auto t = ToLocalTime(0);
  // West of Greenwich, midnight UTC of 1 January 1970 is still 31 December 1969 in local time, so
  // both dates are accepted.
  EXPECT_TRUE((t.nYear == 1970 && t.nMonth == 1 && t.nDay == 1) || (t.nYear == 1969 && t.nMonth == 12 && t.nDay == 31));
}
