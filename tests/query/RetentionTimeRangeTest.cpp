/*
 * Checks that SRetentionTimeRange::Parse reads a start-end pair in seconds or minutes into
 * seconds, with either end left open, and that Contains includes both bounds. It checks that
 * reversed, empty or unreadable ranges raise a CQueryError quoting the text, that FromBounds
 * applies the same rules to numeric bounds, and that ParseSeconds reads a single time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "query/QueryError.h"
#include "query/RetentionTimeRange.h"

namespace ZENIT::QUERY {
namespace {

TEST(RetentionTimeRange, ReadsSecondsMinutesAndOpenEnds) {
  // The cases show the unit rules. "10-20min" gives 600-1200, so a trailing unit covers both ends,
  // while "1.5min-100" gives 90-100. An open start becomes 0 and an open end becomes infinity.
  struct SCase {
    const char* pszText;
    double dStart;
    double dEnd;
  } arrCases[] = {
      {"600-1200", 600, 1200},       {"10-20min", 600, 1200},      {"10min-20min", 600, 1200},
      {"600-1200s", 600, 1200},      {"1.5min-100", 90, 100},      {" 0.5 - 1.5 min ", 30, 90},
      {"600-", 600, INFINITY},       {"-1200", 0, 1200},           {"-20min", 0, 1200},
      {"1e1-2e1", 10, 20},
  };
  for (const SCase& c : arrCases) {
    const SRetentionTimeRange range = SRetentionTimeRange::Parse(c.pszText);
    EXPECT_DOUBLE_EQ(range.dStart, c.dStart) << c.pszText;
    // An open end is only checked for being infinite.
    if (std::isinf(c.dEnd)) EXPECT_TRUE(std::isinf(range.dEnd)) << c.pszText;
    else EXPECT_DOUBLE_EQ(range.dEnd, c.dEnd) << c.pszText;
  }
  // Both ends belong to the range.
  const SRetentionTimeRange range = SRetentionTimeRange::Parse("10-20");
  EXPECT_TRUE(range.Contains(10));
  EXPECT_TRUE(range.Contains(20));
  // nextafter gives the nearest doubles just outside each bound, so these two checks show the
  // bounds are inclusive with nothing allowed past them.
  EXPECT_FALSE(range.Contains(std::nextafter(20.0, 30.0)));
  EXPECT_FALSE(range.Contains(std::nextafter(10.0, 0.0)));
}

TEST(RetentionTimeRange, RefusesReversedEmptyAndUnreadableRangesNamingThem) {
  // "1min-60" is 60 to 60 seconds, so it is refused as empty like "10-10". "-" has neither end,
  // and "10--20" has an end that is not a time.
  struct SCase {
    const char* pszText;
    const char* pszSaying;
  } arrCases[] = {
      {"20-10", "reversed"},    {"20-10min", "reversed"},  {"10-10", "empty"},
      {"1min-60", "empty"},     {"", "no dash"},           {"600", "no dash"},
      {"-", "neither"},         {"a-b", "not a time"},     {"10-20h", "not a time"},
      {"10-nan", "not a time"}, {"10--20", "not a time"},
  };
  for (const SCase& c : arrCases) {
    try {
      SRetentionTimeRange::Parse(c.pszText);
      ADD_FAILURE() << "accepted '" << c.pszText << "'";
    } catch (const CQueryError& e) {
      const std::string strMessage = e.what();
      EXPECT_NE(strMessage.find("'" + std::string(c.pszText) + "'"), std::string::npos) << strMessage;
      EXPECT_NE(strMessage.find(c.pszSaying), std::string::npos) << strMessage;
    }
  }
  EXPECT_THROW(SRetentionTimeRange::FromBounds(20, 10), CQueryError);
  EXPECT_THROW(SRetentionTimeRange::FromBounds(10, 10), CQueryError);
  // A negative start and a NaN start are refused as well as reversed and empty bounds.
  EXPECT_THROW(SRetentionTimeRange::FromBounds(-1, 10), CQueryError);
  EXPECT_THROW(SRetentionTimeRange::FromBounds(NAN, 10), CQueryError);
}

TEST(RetentionTimeRange, ReadsOneTimeInSecondsOrMinutes) {
  EXPECT_DOUBLE_EQ(ParseSeconds("12.5min"), 750);
  EXPECT_DOUBLE_EQ(ParseSeconds("42"), 42);
  EXPECT_DOUBLE_EQ(ParseSeconds("42s"), 42);
  // A single time cannot be negative, and a unit with no number before it is refused.
  for (const char* pszBad : {"", "-1", "1h", "min"}) EXPECT_THROW(ParseSeconds(pszBad), CQueryError) << pszBad;
}

}  // namespace
}  // namespace ZENIT::QUERY
