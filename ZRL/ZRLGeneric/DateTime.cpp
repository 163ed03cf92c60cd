/*
 * Implements the calendar date-time held in separate UTC fields: year, month, day, hour, minute
 * and milliseconds of the minute. Construction checks the arguments against the stored widths,
 * then Validate checks the calendar ranges; reading a stored value does neither. Subtraction turns
 * each value into a day number and a millisecond of the day, so it works on any stored fields. The
 * stored form is a magic, a version, then the fields from milliseconds up to year.
 */
#include "ZRL/ZRLGeneric/DateTime.h"

#include <algorithm>

#include "platform/Clock.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

constexpr const char* SOURCE_UNIT = "ZRL\\ZRLGeneric\\DateTime";
constexpr int32_t LINE_VALIDATE = 117;

constexpr int64_t MILLISECONDS_PER_DAY = 24 * 3600 * 1000;

[[noreturn]] void ThrowIllegalValues() {
  throw CZrlSuppException(ZRLERR_DATETIME_VALUES, {}, SOURCE_UNIT, LINE_VALIDATE);
}

bool IsLeapYear(int64_t nYear) {
  // Gregorian rule: 1900 is not a leap year, 2000 is.
  return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

// Days since the start of the proleptic Gregorian calendar. A month out of 1..12 (possible in a
// stored value) is taken as the nearest valid month.
int64_t DayNumber(const CDateTime& value) {
  static constexpr int64_t s_arrDaysBeforeMonth[12] = {0,   31,  59,  90,  120, 151,
                                                       181, 212, 243, 273, 304, 334};
  const int64_t nYear = value.GetYear();
  const int nMonth = std::clamp<int>(value.GetMonth(), 1, 12);
  const int64_t nPrevious = nYear - 1;
  const int64_t nLeapDay = IsLeapYear(nYear) && nMonth > 2 ? 1 : 0;
  // Days of all earlier years plus their leap days: for 1970-01-01 the years up to 1969 give
  // 718685 + 492 - 19 + 4 = 719162, and day 1 makes 719163. The day is added as stored, without a
  // range check.
  return nPrevious * 365 + nPrevious / 4 - nPrevious / 100 + nPrevious / 400 +
         s_arrDaysBeforeMonth[nMonth - 1] + nLeapDay + value.GetDay();
}

int64_t MillisecondsOfDay(const CDateTime& value) {
  // For 01:02:03.004 the milliseconds of the minute are 3004, giving (1 * 60 + 2) * 60000 + 3004 =
  // 3723004.
  return (static_cast<int64_t>(value.GetHour()) * 60 + value.GetMinute()) * 60000 +
         value.GetMillisecondsOfMinute();
}

const CMagicNumber& DateTimeMagic() {
  static const CMagicNumber s_magic(NAME_CDATETIME);
  return s_magic;
}

}  // namespace

CDateTime::CDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                     int nMillisecond) {
  // Computed in 64 bits so that a large second cannot overflow int. The sum must fit the 16-bit
  // field, and Validate then limits it below 60000, so second 59 with 999 ms gives at most 59999.
  const int64_t nMilliseconds = static_cast<int64_t>(nSecond) * 1000 + nMillisecond;
  // Checked before narrowing into the stored widths; Validate checks the stored ranges.
  if (nYear < 1 || nYear > 0xFFFF || nMonth < 0 || nMonth > 0xFF || nDay < 0 || nDay > 0xFF ||
      nHour < 0 || nHour > 0xFF || nMinute < 0 || nMinute > 0xFF || nSecond < 0 ||
      nMillisecond < 0 || nMilliseconds > 0xFFFF)
    ThrowIllegalValues();
  m_nYear = static_cast<uint16_t>(nYear);
  m_nMonth = static_cast<uint8_t>(nMonth);
  m_nDay = static_cast<uint8_t>(nDay);
  m_nHour = static_cast<uint8_t>(nHour);
  m_nMinute = static_cast<uint8_t>(nMinute);
  m_nMillisecondsOfMinute = static_cast<uint16_t>(nMilliseconds);
  Validate();
}

CDateTime CDateTime::Now() {
  const PLATFORM::SCalendarTime now = PLATFORM::GetSystemTimeUtc();
  // A leap second is folded into the last second of its minute.
  return CDateTime(now.nYear, now.nMonth, now.nDay, now.nHour, now.nMinute,
                   std::min(now.nSecond, 59), now.nMillisecond);
}

void CDateTime::Validate() const {
  // The day is checked against 1..31 only, not against the length of its month.
  if (m_nMillisecondsOfMinute >= 60000 || m_nMinute >= 60 || m_nHour >= 24 || m_nDay < 1 ||
      m_nDay > 31 || m_nMonth < 1 || m_nMonth > 12 || m_nYear == 0)
    ThrowIllegalValues();
}

std::string CDateTime::Format(const std::string& strPattern) const {
  PLATFORM::SCalendarTime time;
  time.nYear = m_nYear;
  time.nMonth = m_nMonth;
  time.nDay = m_nDay;
  time.nHour = m_nHour;
  time.nMinute = m_nMinute;
  // Only whole seconds reach the formatter; the milliseconds are dropped.
  time.nSecond = GetSecond();
  return PLATFORM::FormatCalendarTime(time, strPattern) + " UTC";
}

CTimeSpan CDateTime::operator-(const CDateTime& other) const {
  // Whole days and the time-of-day difference combined into one signed count: the same as
  // borrowing a day when the two differ in sign, and safe for stored fields out of range.
  const int64_t nTotal = (DayNumber(*this) - DayNumber(other)) * MILLISECONDS_PER_DAY +
                         MillisecondsOfDay(*this) - MillisecondsOfDay(other);
  // Example: 2 Jan 00:00 minus 1 Jan 23:00:00.500 gives 86400000 - 82800500 = 3599500, split into
  // 0 days, 0 hours, 59 minutes, 59 seconds and 500 ms, with sign plus.
  const uint64_t nAbs = static_cast<uint64_t>(nTotal < 0 ? -nTotal : nTotal);
  const uint64_t nMsOfDay = nAbs % MILLISECONDS_PER_DAY;
  return CTimeSpan(nTotal < 0 ? CTimeSpan::SIGN_MINUS : CTimeSpan::SIGN_PLUS,
                   static_cast<uint32_t>(nAbs / MILLISECONDS_PER_DAY),
                   static_cast<uint32_t>(nMsOfDay / 3600000),
                   static_cast<uint32_t>(nMsOfDay / 60000 % 60),
                   static_cast<uint32_t>(nMsOfDay / 1000 % 60),
                   static_cast<uint32_t>(nMsOfDay % 1000));
}

int64_t CDateTime::GetSecondsSince1970() const {
  // The epoch is built once, on first use.
  static const CDateTime s_epoch(1970, 1, 1, 0, 0, 0);
  return (*this - s_epoch).GetTotalSeconds();
}

CBinary& operator<<(CBinary& binary, const CDateTime& dateTime) {
  // The fields go out in the order that the reader below takes them back.
  return binary << DateTimeMagic() << CVersionNumber(DATETIME_VERSION_MAJOR, DATETIME_VERSION_MINOR)
                << dateTime.GetMillisecondsOfMinute() << dateTime.GetMinute()
                << dateTime.GetHour() << dateTime.GetDay() << dateTime.GetMonth()
                << dateTime.GetYear();
}

CBinaryReader& operator>>(CBinaryReader& reader, CDateTime& dateTime) {
  CVersionNumber version(DATETIME_VERSION_MAJOR, DATETIME_VERSION_MINOR);
  // Read into a local so that dateTime keeps its old value when any read throws; the result is not
  // passed to Validate.
  CDateTime value;
  reader >> DateTimeMagic() >> version >> value.m_nMillisecondsOfMinute >> value.m_nMinute >>
      value.m_nHour >> value.m_nDay >> value.m_nMonth >> value.m_nYear;
  dateTime = value;
  return reader;
}

}  // namespace ZENIT::ZRL::GENERIC
