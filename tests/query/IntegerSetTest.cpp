/*
 * Checks that CIntegerSet::Parse reads comma-separated whole numbers, closed ranges and open-ended
 * ranges. It checks that Contains answers at and just beyond every bound, and that Text gives a
 * canonical form with the parts sorted and merged. A second test feeds malformed texts and
 * requires a CQueryError that quotes the whole text, quotes the offending part and says what is
 * wrong.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "query/IntegerSet.h"
#include "query/QueryError.h"

namespace ZENIT::QUERY {
namespace {

TEST(IntegerSet, ReadsNumbersRangesAndOpenEnds) {
  // Each case pairs a text with numbers inside it, numbers just past each bound and the canonical
  // text. For example, "20,1-5,4-8,9" merges 1-5 with 4-8 into 1-8, then the adjacent 9 into 1-9.
  struct SCase {
    const char* pszText;
    std::vector<int64_t> vecIn;
    std::vector<int64_t> vecOut;
    const char* pszCanonical;
  } arrCases[] = {
      {"1-5,20,30-", {1, 3, 5, 20, 30, 31, 1000000000}, {6, 19, 21, 29}, "1-5,20,30-"},
      {"7", {7}, {6, 8}, "7"},
      {" 2 - 4 , 9 ", {2, 3, 4, 9}, {1, 5, 8, 10}, "2-4,9"},
      // Out of order, overlapping and adjacent parts merge.
      {"20,1-5,4-8,9", {1, 8, 9, 20}, {10, 19, 21}, "1-9,20"},
      {"5-,1-2,100-200", {1, 2, 5, 150, std::numeric_limits<int64_t>::max()}, {3, 4}, "1-2,5-"},
      {"3-3", {3}, {2, 4}, "3"},
  };
  for (const SCase& c : arrCases) {
    const CIntegerSet set = CIntegerSet::Parse(c.pszText);
    for (int64_t n : c.vecIn) EXPECT_TRUE(set.Contains(n)) << c.pszText << " " << n;
    for (int64_t n : c.vecOut) EXPECT_FALSE(set.Contains(n)) << c.pszText << " " << n;
    // The canonical form drops spaces and writes a one-number range such as "3-3" as plain "3".
    EXPECT_EQ(set.Text(), c.pszCanonical);
  }
  EXPECT_EQ(CIntegerSet::Parse("1-5,20").Last(), 20);
  // An open end reaches the int64 maximum, so Last reports that maximum rather than where the open
  // part starts.
  EXPECT_EQ(CIntegerSet::Parse("1-5,20-").Last(), std::numeric_limits<int64_t>::max());
}

TEST(IntegerSet, RefusesMalformedSetsNamingThePart) {
  struct SCase {
    const char* pszText;
    const char* pszPart;  // the part the message names
    const char* pszSaying;
  } arrCases[] = {
      {"", "", "empty"},
      {"1,,3", "1,,3", "empty part"},
      {"1,", "1,", "empty part"},
      {"5-1", "5-1", "reversed"},
      {"0-3", "0-3", "below 1"},
      {"1,-3", "-3", "does not start"},
      {"a", "a", "not a whole number"},
      {"1-5x", "1-5x", "does not end"},
      {"1.5", "1.5", "not a whole number"},
      {"1-2-3", "1-2-3", "does not end"},
      {"99999999999999999999", "99999999999999999999", "not a whole number"},
  };
  for (const SCase& c : arrCases) {
    try {
      CIntegerSet::Parse(c.pszText);
      // Reached only when Parse returns, so an accepted malformed text fails the case instead of
      // passing silently.
      ADD_FAILURE() << "accepted '" << c.pszText << "'";
    } catch (const CQueryError& e) {
      const std::string strMessage = e.what();
      EXPECT_NE(strMessage.find("'" + std::string(c.pszText) + "'"), std::string::npos) << strMessage;
      // For errors about the whole text, such as "" or "5-1", the part equals the text. For "1,-3"
      // only "-3" is quoted as the part.
      EXPECT_NE(strMessage.find("'" + std::string(c.pszPart) + "'"), std::string::npos) << strMessage;
      EXPECT_NE(strMessage.find(c.pszSaying), std::string::npos) << strMessage;
    }
  }
}

}  // namespace
}  // namespace ZENIT::QUERY
