/*
 * Checks that STolerance::Parse reads a positive amount with a ppm or Da unit, in any letter case
 * and with optional spaces. It checks that HalfWidth scales ppm with m/z but not Da, and that Text
 * reads back to the same tolerance. Texts that are not positive, have no unit or an unknown unit,
 * or are no number must raise a CQueryError quoting the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "query/QueryError.h"
#include "query/Tolerance.h"

namespace ZENIT::QUERY {
namespace {

TEST(Tolerance, ReadsPpmAndDaltonsInTheFormsUsersWrite) {
  struct SCase {
    const char* pszText;
    double dValue;
    EToleranceUnit eUnit;
    // The half-width at m/z 500: 10 ppm gives 500 × 10 × 1e-6 = 0.005, while a Da tolerance gives
    // its own value whatever the m/z.
    double dHalfWidthAt500;
  } arrCases[] = {
      {"10ppm", 10, EToleranceUnit::Ppm, 0.005},
      {"10 ppm", 10, EToleranceUnit::Ppm, 0.005},
      {"2.5PPM", 2.5, EToleranceUnit::Ppm, 0.00125},
      {"0.02da", 0.02, EToleranceUnit::Da, 0.02},
      {"0.02Da", 0.02, EToleranceUnit::Da, 0.02},
      {" 0.5 DA ", 0.5, EToleranceUnit::Da, 0.5},
      {"1e-3da", 0.001, EToleranceUnit::Da, 0.001},
  };
  for (const SCase& c : arrCases) {
    const STolerance tolerance = STolerance::Parse(c.pszText);
    // Compared exactly, so "1e-3da" must produce the same double as the literal 0.001.
    EXPECT_EQ(tolerance.dValue, c.dValue) << c.pszText;
    EXPECT_EQ(tolerance.eUnit, c.eUnit) << c.pszText;
    EXPECT_DOUBLE_EQ(tolerance.HalfWidth(500.0), c.dHalfWidthAt500) << c.pszText;
    // The canonical text reads back to the same tolerance.
    const STolerance again = STolerance::Parse(tolerance.Text());
    EXPECT_EQ(again.dValue, tolerance.dValue) << c.pszText;
    EXPECT_EQ(again.eUnit, tolerance.eUnit) << c.pszText;
  }
}

TEST(Tolerance, RefusesWhatIsNotAPositiveAmountWithAKnownUnitNamingTheText) {
  // "10mda" and "10 mmu" have a unit that is not recognized. "1,5ppm" is not a number because a
  // comma is not read as a decimal point, and NaN and infinity count as not numbers.
  struct SCase {
    const char* pszText;
    const char* pszSaying;
  } arrCases[] = {
      {"0ppm", "above zero"},      {"-5ppm", "above zero"},     {"0da", "above zero"},
      {"10", "needs a unit"},      {"10mda", "unknown unit"},   {"10 mmu", "unknown unit"},
      {"ppm", "not a number"},     {"abcppm", "not a number"},  {"", "not a number"},
      {"nanppm", "not a number"},  {"infda", "not a number"},   {"1,5ppm", "not a number"},
  };
  for (const SCase& c : arrCases) {
    try {
      STolerance::Parse(c.pszText);
      // Reached only when Parse accepts the text, so the case fails instead of passing silently.
      ADD_FAILURE() << "accepted '" << c.pszText << "'";
    } catch (const CQueryError& e) {
      const std::string strMessage = e.what();
      EXPECT_NE(strMessage.find("'" + std::string(c.pszText) + "'"), std::string::npos) << strMessage;
      EXPECT_NE(strMessage.find(c.pszSaying), std::string::npos) << strMessage;
    }
  }
}

}  // namespace
}  // namespace ZENIT::QUERY
