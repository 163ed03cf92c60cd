#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "export/StoredNumberText.h"

namespace ZENIT::EXPORT {
namespace {

// A stored float gets the float's shortest text, which reads back as that float; a value that
// turns out not to be a float keeps the double's shortest text, which reads back as that double.
TEST(StoredNumberText, FloatsInTheFloatsShortestFormOthersAsDoubles) {
  struct SCase {
    double dValue;
    const char* pszText;
  };
  const SCase cases[] = {
      {static_cast<double>(161.2f), "161.2"},  // 161.1999969482422 as a double
      {161.2, "161.2"},
      {static_cast<double>(0.1f), "0.1"},
      {0.1, "0.1"},
      {static_cast<double>(1e20f), "1e+20"},
      {1e20, "1e+20"},
      {16777216.0, "16777216"},
      {16777217.0, "16777217"},  // 2^24 + 1: no float holds it
      {static_cast<double>(FLT_MAX), "3.4028235e+38"},
      {1e300, "1e+300"},  // beyond a float's range
      {static_cast<double>(std::numeric_limits<float>::denorm_min()), "1e-45"},
      {-0.0, "-0"},
      {-3.0, "-3"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const SCase& c : cases) {
    std::string strText;
    AppendStoredFloat(strText, c.dValue);
    EXPECT_EQ(strText, c.pszText);
    if (!std::isfinite(c.dValue)) continue;
    if (static_cast<double>(static_cast<float>(c.dValue)) == c.dValue && std::abs(c.dValue) <= FLT_MAX)
      EXPECT_EQ(std::strtof(strText.c_str(), nullptr), static_cast<float>(c.dValue)) << strText;
    else
      EXPECT_EQ(std::strtod(strText.c_str(), nullptr), c.dValue) << strText;
  }
}

}  // namespace
}  // namespace ZENIT::EXPORT
