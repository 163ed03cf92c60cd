/*
 * Checks MakeValueText, which turns a variable-table entry and a number into display text.
 * Enumeration keys are used whenever an entry has them. The formats D, Date, T and Time select
 * date and time forms. Other formats are treated as printf-style, and anything refused or empty
 * falls back to the plain form: "%f" for floats and "%d" for integers. Each test builds entries
 * with Described and numbers with Float or Integer, then passes a table of named cases to
 * ExpectTexts.
 */
#include "VUDA/VUDAZel/ZelVarTabValueText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ZENIT::VUDA::ZEL {
namespace {

// The aggregate order is the float flag, the float value, then the integer value; each helper
// fills only the member its flag selects and zeroes the other.
SVariableNumber Float(float f) { return {true, f, 0}; }
SVariableNumber Integer(int32_t n) { return {false, 0.0f, n}; }

// Keys and texts pair by index, so passing fewer texts than keys models a key that has no text.
CGenericVarTabEntry Described(const std::string& strFormat, std::vector<std::string> vecKeys = {},
                              std::vector<std::string> vecTexts = {}) {
  CGenericVarTabEntry entry;
  entry.m_strFormat = strFormat;
  entry.m_vecEnumKeys = std::move(vecKeys);
  entry.m_vecEnumTexts = std::move(vecTexts);
  return entry;
}

struct SCase {
  const char* szName;
  CGenericVarTabEntry entry;
  SVariableNumber value;
  std::string strExpected;
};

// SCOPED_TRACE tags each failure with the case name, and EXPECT_EQ lets the remaining cases run
// after a mismatch.
void ExpectTexts(const std::vector<SCase>& vecCases) {
  for (const SCase& c : vecCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(MakeValueText(c.entry, c.value), c.strExpected);
  }
}

// A float matches a key within 0.001: 2.0004 is 0.0004 from key "2" and gives "Enhanced", while
// 2.0011 is 0.0011 away and falls back to "2.001100". Keys are parsed as numbers, so " 3" and "-1"
// work, and both "2" and "2.0" match 2.0, where the first in order wins. Once keys exist the
// format is ignored, even when no key matches.
TEST(ZelVarTabValueText, EnumeratedValuesTakeTheTextOfTheirKey) {
  const std::vector<std::string> vecKeys = {"1", "2"};
  const std::vector<std::string> vecTexts = {"Normal", "Enhanced"};
  ExpectTexts({
      {"float within 0.001", Described("", vecKeys, vecTexts), Float(2.0004f), "Enhanced"},
      {"float just outside", Described("", vecKeys, vecTexts), Float(2.0011f), "2.001100"},
      {"float below the key", Described("", vecKeys, vecTexts), Float(0.9995f), "Normal"},
      {"integer equal", Described("", vecKeys, vecTexts), Integer(1), "Normal"},
      {"integer without key", Described("", vecKeys, vecTexts), Integer(3), "3"},
      {"float without key", Described("", vecKeys, vecTexts), Float(7.0f), "7.000000"},
      {"the first matching key wins", Described("", {"2", "2.0"}, {"first", "second"}), Float(2.0f), "first"},
      {"keys are numbers as text", Described("", {" 3", "-1"}, {"three", "minus one"}), Integer(-1), "minus one"},
      {"the format is not used", Described("%04x", vecKeys, vecTexts), Integer(5), "5"},
      {"a key without text never matches", Described("", {"1", "2"}, {"one"}), Integer(2), "2"},
  });
}

// A date is packed as year * 10000 + month * 100 + day, so 9870305 splits into 987, 03 and 05 and
// prints as " 5.03. 987": the day is padded with a space, the month with a zero and the year with
// spaces to four places. A time is hours * 100 + minutes, so 930 is " 9:30" and -5 gives hours 0
// and minutes -5. Floats are truncated first, so 980305.75 becomes 980305.
TEST(ZelVarTabValueText, DateAndTimeFormsPadAsStored) {
  ExpectTexts({
      {"date of year 987", Described("D"), Integer(9870305), " 5.03. 987"},
      {"date", Described("Date"), Integer(20040315), "15.03.2004"},
      {"date of a float, truncated", Described("D"), Float(980305.75f), " 5.03.  98"},
      {"time", Described("T"), Integer(930), " 9:30"},
      {"time of the afternoon", Described("Time"), Integer(1405), "14:05"},
      {"time of a float, truncated", Described("T"), Float(930.9f), " 9:30"},
      {"negative time", Described("T"), Integer(-5), " 0:-5"},
  });
}

TEST(ZelVarTabValueText, PrintfFormatsApplyToTheirNumber) {
  ExpectTexts({
      {"empty format of a float", Described(""), Float(46.5f), "46.500000"},
      {"empty format of an integer", Described(""), Integer(-5), "-5"},
      {"float format", Described("%.2f"), Float(1.5f), "1.50"},
      {"float format of an integer", Described("%.1f"), Integer(3), "3.0"},
      {"g format", Described("%.3g"), Float(12.3456f), "12.3"},
      {"E format with text around", Described("v=%+10.2E V"), Float(-1234.5f), "v= -1.23E+03 V"},
      {"hex of an integer", Described("%04x"), Integer(255), "00ff"},
      {"hex of a negative integer is 32-bit", Described("%X"), Integer(-2), "FFFFFFFE"},
      {"integer format truncates a float", Described("%d"), Float(12.7f), "12"},
      {"integer format of a negative float", Described("%d"), Float(-12.7f), "-12"},
      {"octal", Described("%#o"), Integer(8), "010"},
      {"character", Described("[%c]"), Integer('A'), "[A]"},
      {"percent literal", Described("%d%%"), Integer(12), "12%"},
      {"integer rule wins over the conversion", Described("%.1f deg"), Float(7.9f), "7.0 deg"},
      {"no conversion character at all", Described("mV"), Float(2.0f), "2.000000"},
      {"float out of the 32-bit range", Described("%d"), Float(1e20f), "-2147483648"},
      {"NaN", Described("%i"), Float(std::numeric_limits<float>::quiet_NaN()), "-2147483648"},
      {"largest width and precision", Described("%99.99f"), Float(1.0f), "1." + std::string(99, '0')},
  });
}

// A stored format never reaches the formatter unless it holds exactly one conversion of the
// allowed kinds with flags, width and precision only; otherwise the plain form is used.
TEST(ZelVarTabValueText, UnsafeFormatsFallBackToThePlainForm) {
  // Each refused format prints exactly what an empty format would: the integer 5 as "5" and the
  // float 1.5 as "1.500000". "%100d" shows the width limit is one past the "%99.99f" accepted
  // above.
  ExpectTexts({
      {"%s", Described("%s"), Integer(5), "5"},
      {"%s beside a valid conversion", Described("%d %s"), Integer(5), "5"},
      {"%n", Described("%n%d"), Integer(5), "5"},
      {"%n alone in a float format", Described("%f%n"), Float(1.5f), "1.500000"},
      {"star width", Described("%*d"), Integer(5), "5"},
      {"star precision", Described("%.*f"), Float(1.5f), "1.500000"},
      {"two conversions", Described("%d%d"), Integer(5), "5"},
      {"two float conversions", Described("%f %e"), Float(1.5f), "1.500000"},
      {"huge width", Described("%999999999d"), Integer(5), "5"},
      {"huge precision", Described("%.2147483648f"), Float(1.5f), "1.500000"},
      {"width just too large", Described("%100d"), Integer(5), "5"},
      {"length modifier", Described("%ld"), Integer(5), "5"},
      {"long double", Described("%Lf"), Float(1.5f), "1.500000"},
      {"positional argument", Described("%1$d"), Integer(5), "5"},
      {"trailing percent", Described("%d%"), Integer(5), "5"},
      {"pointer", Described("%p %d"), Integer(5), "5"},
  });
}

}  // namespace
}  // namespace ZENIT::VUDA::ZEL
