/*
 * Checks that a CSingleParameter built from a double reports the number type and answers only
 * GetDoubleValue, and that one built from a std::string reports the text type and answers only
 * GetStringValue. Asking the wrong kind returns false and leaves the caller's variable as it was.
 * Name and group come back as given, including an empty group.
 */
#include <gtest/gtest.h>

#include <string>

#include "access/AccessConstants.h"
#include "access/SingleParameter.h"

namespace ZENIT::CORVANEACCESS {
namespace {

TEST(SingleParameterTest, NumberAnswersOnlyAsNumberAndLeavesTheTextUntouched) {
  CSingleParameter parameter("Instrument", "Acquisition", 3.5);
  EXPECT_EQ(parameter.GetType(), PARAMETER_TYPE_NUMBER);
  double dValue = 0.0;
  EXPECT_TRUE(parameter.GetDoubleValue(dValue));
  EXPECT_EQ(dValue, 3.5);
  // The variable is seeded with a sentinel so the test can see that the failed getter wrote
  // nothing into it.
  std::string strValue = "untouched";
  EXPECT_FALSE(parameter.GetStringValue(strValue));
  EXPECT_EQ(strValue, "untouched");
  EXPECT_EQ(parameter.GetName(), "Instrument");
  EXPECT_EQ(parameter.GetGroupName(), "Acquisition");
}

TEST(SingleParameterTest, TextAnswersOnlyAsTextAndLeavesTheNumberUntouched) {
  CSingleParameter parameter("Ion Polarity", "", std::string("Positive"));
  EXPECT_EQ(parameter.GetType(), PARAMETER_TYPE_TEXT);
  std::string strValue;
  EXPECT_TRUE(parameter.GetStringValue(strValue));
  EXPECT_EQ(strValue, "Positive");
  // A nonzero sentinel is used so that a getter writing 0.0 on failure would be caught.
  double dValue = -7.25;
  EXPECT_FALSE(parameter.GetDoubleValue(dValue));
  EXPECT_EQ(dValue, -7.25);
  EXPECT_EQ(parameter.GetGroupName(), "");
}

}  // namespace
}  // namespace ZENIT::CORVANEACCESS
