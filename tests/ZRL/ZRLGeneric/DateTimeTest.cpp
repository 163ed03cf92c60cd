/*
 * Checks the library's date-time value, the time span that subtracting two of them yields, and the
 * subtype that also carries a time-zone flag and offset. Building a value from parts rejects
 * out-of-range parts by throwing CZrlSuppException with library code 46, and CatchZrl and
 * ThrownCode turn that throw into a value the tests can inspect. The tests also fix the stored
 * form: a magic number, a version, then eight bytes. Reading that form back takes the bytes as
 * stored without checking them, and only converting the value to CDateTimeTZI checks them again.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "ExpectZrl.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/DateTimeTZI.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

using TEST::CatchZrl;
using TEST::ThrownCode;

// One constructor call per row, where bValid says whether those parts must be accepted.
struct SPartsCase {
  // The parts are plain int so that negative and too-wide values reach the constructor unchanged,
  // which lets rows check that a part is not cut to 8 or 16 bits before the range check.
  int nYear, nMonth, nDay, nHour, nMinute, nSecond, nMillisecond;
  bool bValid;
};

TEST(DateTime, PartsAreValidatedAgainstTheirRanges) {
  const SPartsCase arrCases[] = {
      {2004, 2, 29, 12, 0, 0, 0, true},
      {2003, 13, 1, 0, 0, 0, 0, false},
      {2003, 0, 1, 0, 0, 0, 0, false},
      {2003, 1, 0, 0, 0, 0, 0, false},
      {2003, 1, 31, 0, 0, 0, 0, true},
      {2003, 1, 32, 0, 0, 0, 0, false},
      {2003, 1, 1, 24, 0, 0, 0, false},
      {2003, 1, 1, 23, 60, 0, 0, false},
      {2003, 1, 1, 23, 59, 59, 999, true},
      {2003, 1, 1, 0, 0, 60, 0, false},
      {2003, 1, 1, 0, 0, 0, 59999, true},  // only the milliseconds of the minute count
      {0, 1, 1, 0, 0, 0, 0, false},
      {65535, 12, 31, 0, 0, 0, 0, true},
      {65536, 1, 1, 0, 0, 0, 0, false},
      {2003, 1, 1, 0, 0, -1, 0, false},
      {2003, 1, 1, 0, 0, 0, -1, false},
      {2003, 257, 1, 0, 0, 0, 0, false},  // would wrap into a valid month in 8 bits
      {2003, 1, 1, 0, 0, 65, 536, false},  // would wrap into 0 in 16 bits
  };
  for (const SPartsCase& c : arrCases) {
    const auto e = CatchZrl([&] {
      CDateTime(c.nYear, c.nMonth, c.nDay, c.nHour, c.nMinute, c.nSecond, c.nMillisecond);
    });
    // A row passes when nothing was caught exactly for the valid rows, and the message prints the
    // parts so a failing row can be found.
    EXPECT_EQ(!e.has_value(), c.bValid) << c.nYear << "-" << c.nMonth << "-" << c.nDay << " "
                                        << c.nHour << ":" << c.nMinute << ":" << c.nSecond
                                        << "." << c.nMillisecond;
    if (e) {
      // Every rejection comes from the same check, so the code, source file and line are the same
      // for each bad part.
      EXPECT_EQ(e->GetLibraryErrorCode(), 46u);
      EXPECT_EQ(e->GetSourceFile(), "ZRL\\ZRLGeneric\\DateTime");
      EXPECT_EQ(e->GetLine(), 117);
    }
  }
}

TEST(DateTime, SecondsAndMillisecondsShareOneField) {
  // The 59 seconds and 999 milliseconds are held as 59 * 1000 + 999 = 59999, and the second and
  // millisecond getters split that number back apart.
  const CDateTime value(2004, 1, 1, 0, 0, 59, 999);
  EXPECT_EQ(value.GetMillisecondsOfMinute(), 59999);
  EXPECT_EQ(value.GetSecond(), 59);
  EXPECT_EQ(value.GetMillisecond(), 999);
  // A default-constructed value reports itself as not set.
  EXPECT_FALSE(CDateTime().IsSet());
  EXPECT_TRUE(value.IsSet());
}

// Expected result of a minus b: the sign is 1 when a is not earlier than b and 0xFFFF when it is,
// followed by the size of the gap in days and time-of-day parts.
struct SDifferenceCase {
  CDateTime a, b;
  uint16_t nSign;
  uint32_t nDays, nHours, nMinutes, nSeconds, nMilliseconds;
};

TEST(DateTime, DifferenceCarriesSignDaysAndTimeOfDay) {
  // Leap rules traced: 2004 has Feb 29, so 02-28 23:00 to 03-01 00:00 is 1 day 1 hour. Going from
  // Feb 28 to Mar 1 takes 2 days in 2000 (divisible by 400) but 1 day in 1900 and 2003. Equal
  // values give sign 1 and all parts 0.
  const SDifferenceCase arrCases[] = {
      {CDateTime(2004, 3, 1, 0, 0, 0), CDateTime(2004, 2, 28, 23, 0, 0), 1, 1, 1, 0, 0, 0},
      {CDateTime(2004, 2, 28, 23, 0, 0), CDateTime(2004, 3, 1, 0, 0, 0), 0xFFFF, 1, 1, 0, 0, 0},
      {CDateTime(2003, 3, 1, 0, 0, 0), CDateTime(2003, 2, 28, 0, 0, 0), 1, 1, 0, 0, 0, 0},
      {CDateTime(2000, 3, 1, 0, 0, 0), CDateTime(2000, 2, 28, 0, 0, 0), 1, 2, 0, 0, 0, 0},
      {CDateTime(1900, 3, 1, 0, 0, 0), CDateTime(1900, 2, 28, 0, 0, 0), 1, 1, 0, 0, 0, 0},
      {CDateTime(2005, 1, 1, 0, 0, 0), CDateTime(2004, 1, 1, 0, 0, 0), 1, 366, 0, 0, 0, 0},
      {CDateTime(2004, 1, 2, 1, 0, 0, 0), CDateTime(2004, 1, 1, 23, 59, 59, 500), 1, 0, 1, 0, 0, 500},
      {CDateTime(2004, 1, 1, 10, 0, 0), CDateTime(2004, 1, 1, 10, 0, 0), 1, 0, 0, 0, 0, 0},
      {CDateTime(2004, 1, 1, 0, 0, 0, 1), CDateTime(2004, 1, 1, 0, 0, 0, 2), 0xFFFF, 0, 0, 0, 0, 1},
  };
  for (const SDifferenceCase& c : arrCases) {
    const CTimeSpan span = c.a - c.b;
    EXPECT_EQ(span, CTimeSpan(c.nSign, c.nDays, c.nHours, c.nMinutes, c.nSeconds, c.nMilliseconds))
        << c.a.Format("%Y-%m-%d %H:%M:%S") << " - " << c.b.Format("%Y-%m-%d %H:%M:%S")
        << ": sign " << span.GetSign() << " " << span.GetDays() << "d " << span.GetHours() << "h "
        << span.GetMinutes() << "m " << span.GetSeconds() << "s " << span.GetMilliseconds();
  }
}

// 2038-01-19 03:14:08 is 2147483648 seconds, one past the largest 32-bit signed value, and 1601
// gives a large negative count, so the result must be 64-bit and signed.
TEST(DateTime, SecondsSince1970AgreeWithTheCalendar) {
  const struct {
    CDateTime value;
    int64_t nSeconds;
  } arrCases[] = {
      {CDateTime(1970, 1, 1, 0, 0, 0), 0},
      {CDateTime(2004, 1, 2, 3, 4, 5, 999), 1073012645},
      {CDateTime(2038, 1, 19, 3, 14, 8), 2147483648LL},
      {CDateTime(1969, 12, 31, 23, 59, 59), -1},
      {CDateTime(1601, 1, 1, 0, 0, 0), -11644473600LL},
  };
  for (const auto& c : arrCases)
    EXPECT_EQ(c.value.GetSecondsSince1970(), c.nSeconds) << c.value.Format("%Y-%m-%d %H:%M:%S");
}

// Milliseconds do not appear in the output, and " UTC" is added after the formatted pattern.
TEST(DateTime, FormatAppendsUtc) {
  EXPECT_EQ(CDateTime(2004, 1, 2, 3, 4, 5, 678).Format("%Y-%m-%d %H:%M:%S"),
            "2004-01-02 03:04:05 UTC");
}

TEST(DateTime, NowIsASetValueNearTheSystemClock) {
  const CDateTime now = CDateTime::Now();
  ASSERT_TRUE(now.IsSet());
  // The result must be within 5 seconds of the C library clock in either direction.
  const int64_t nDifference = now.GetSecondsSince1970() - static_cast<int64_t>(std::time(nullptr));
  EXPECT_LE(nDifference < 0 ? -nDifference : nDifference, 5);
}

// The layout is the name hash, version 1.0 as two uint16, the milliseconds of the minute (15 *
// 1000 + 16 = 15016), then minute, hour, day and month as single bytes, then the year. That makes
// 2+1+1+1+1+2 = 8 data bytes, and the total is 16 bytes.
TEST(DateTime, StoredFormIsMagicVersionAndEightBytes) {
  CBinary binary;
  binary << CDateTime(2004, 2, 29, 13, 14, 15, 16);
  CBinary expected;
  expected << CMagicNumber::NameHash("CDateTime") << uint16_t{1} << uint16_t{0}
           << uint16_t{15016} << uint8_t{14} << uint8_t{13} << uint8_t{29} << uint8_t{2}
           << uint16_t{2004};
  EXPECT_EQ(binary, expected);
  EXPECT_EQ(binary.GetSize(), 16u);
}

TEST(DateTime, StoredValuesReadBackAsStoredEvenOutOfRange) {
  CBinary binary;
  // Every part is out of range (65535 ms, minute 200, hour 255, day 0, month 99, year 0), yet
  // reading accepts the bytes and keeps them as they are.
  binary << CMagicNumber::NameHash("CDateTime") << CVersionNumber(1, 0) << uint16_t{65535}
         << uint8_t{200} << uint8_t{255} << uint8_t{0} << uint8_t{99} << uint16_t{0};
  CBinaryReader reader(binary);
  CDateTime value;
  reader >> value;
  EXPECT_EQ(value.GetMillisecondsOfMinute(), 65535);
  EXPECT_EQ(value.GetMonth(), 99);
  EXPECT_FALSE(value.IsSet());
  // Arithmetic on such a value gives some answer and stays in bounds.
  const CTimeSpan span = value - CDateTime(2004, 1, 1, 0, 0, 0);
  EXPECT_LT(span.GetHours(), 24u);
  (void)value.GetSecondsSince1970();
}

// Version 1.1 is refused with code 29 even though eight data bytes follow it.
TEST(DateTime, OtherStoredVersionFailsWithCode29) {
  CBinary binary;
  binary << CMagicNumber::NameHash("CDateTime") << CVersionNumber(1, 1);
  binary.Append("\0\0\0\0\0\0\0\0", 8);
  CBinaryReader reader(binary);
  CDateTime value;
  EXPECT_EQ(ThrownCode([&] { reader >> value; }), 29);
}

// The zone value's stored form is its own hash and version, then the full stored CDateTime with
// that value's own hash and version, then the flag and a signed 16-bit offset. Reading must use up
// every byte.
TEST(DateTimeTZI, RoundTripsWithZoneFields) {
  const CDateTimeTZI original(CDateTime(2010, 6, 30, 22, 1, 2, 3), true, -120);
  CBinary binary;
  binary << original;
  CBinary expected;
  expected << CMagicNumber::NameHash("CDateTimeTZI") << CVersionNumber(1, 0)
           << static_cast<const CDateTime&>(original) << true << int16_t{-120};
  EXPECT_EQ(binary, expected);
  CBinaryReader reader(binary);
  CDateTimeTZI read;
  reader >> read;
  EXPECT_EQ(read, original);
  EXPECT_EQ(reader.GetRemaining(), 0u);
}

TEST(DateTimeTZI, ConversionFromDateTimeZeroesZoneAndValidatesSetValues) {
  // Conversion clears the zone flag and sets the offset to 0, and an unset CDateTime converts
  // without throwing.
  const CDateTimeTZI converted = CDateTime(2001, 1, 1, 0, 0, 0);
  EXPECT_FALSE(converted.GetZoneFlag());
  EXPECT_EQ(converted.GetZone(), 0);
  const CDateTimeTZI unset = CDateTime();
  EXPECT_FALSE(unset.IsSet());

  // A stored CDateTime is taken as it is; converting it checks it.
  CBinary binary;
  // The stored month is 13; reading accepts it, but converting to CDateTimeTZI rejects it with
  // code 46.
  binary << CMagicNumber::NameHash("CDateTime") << CVersionNumber(1, 0) << uint16_t{0}
         << uint8_t{0} << uint8_t{0} << uint8_t{1} << uint8_t{13} << uint16_t{2004};
  CBinaryReader reader(binary);
  CDateTime stored;
  reader >> stored;
  EXPECT_EQ(ThrownCode([&] { CDateTimeTZI tzi(stored); }), 46);
}

// The sign must be exactly 1 or 0xFFFF, days have no upper bound in these rows, and hours,
// minutes, seconds and milliseconds must stay below 24, 60, 60 and 1000.
TEST(TimeSpan, PartsAreValidated) {
  const struct {
    uint16_t nSign;
    uint32_t nDays, nHours, nMinutes, nSeconds, nMilliseconds;
    bool bValid;
  } arrCases[] = {
      {1, 100000, 23, 59, 59, 999, true}, {0xFFFF, 0, 0, 0, 0, 0, true},
      {0, 0, 0, 0, 0, 0, false},          {2, 0, 0, 0, 0, 0, false},
      {1, 0, 24, 0, 0, 0, false},         {1, 0, 0, 60, 0, 0, false},
      {1, 0, 0, 0, 60, 0, false},         {1, 0, 0, 0, 0, 1000, false},
  };
  for (const auto& c : arrCases) {
    const auto e = CatchZrl(
        [&] { CTimeSpan(c.nSign, c.nDays, c.nHours, c.nMinutes, c.nSeconds, c.nMilliseconds); });
    EXPECT_EQ(!e.has_value(), c.bValid) << c.nSign << " " << c.nHours << ":" << c.nMinutes;
    if (e) {
      EXPECT_EQ(e->GetLibraryErrorCode(), 46u);
      EXPECT_EQ(e->GetSourceFile(), "ZRL\\ZRLGeneric\\TimeSpan");
      EXPECT_EQ(e->GetLine(), 103);
    }
  }
}

TEST(TimeSpan, TotalSecondsIgnoreMillisecondsAndCarryTheSign) {
  // Worked example: 1 day 2 h 3 min 4 s is 86400 + 7200 + 180 + 4 = 93784 seconds and the 999 ms
  // are dropped, while a negative 1 min 1 s gives -61.
  EXPECT_EQ(CTimeSpan(1, 1, 2, 3, 4, 999).GetTotalSeconds(), 86400 + 7200 + 180 + 4);
  EXPECT_EQ(CTimeSpan(0xFFFF, 0, 0, 1, 1, 0).GetTotalSeconds(), -61);
}

TEST(TimeSpan, OnlyPlusAndMinusSignsAreAccepted) {
  CTimeSpan span;
  span.SetSign(0xFFFF);
  EXPECT_TRUE(span.IsNegative());
  const auto e = CatchZrl([&] { span.SetSign(5); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->GetLibraryErrorCode(), 46u);
  EXPECT_EQ(e->GetLine(), 116);
  EXPECT_TRUE(span.IsNegative());
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
