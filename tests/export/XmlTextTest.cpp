/*
 * Tests the text helpers behind the XML output: converting analysis texts and paths to UTF-8,
 * escaping, building XML name identifiers, number text that reads back exactly, and UTC timestamps
 * from signed second counts. Each case pairs an input with its exact expected output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "export/XmlText.h"

namespace ZENIT::EXPORT {
namespace {

TEST(XmlText, AnalysisTextsBecomeUtf8ThatXmlCanHold) {
  // Windows-1252 letters and the euro sign; control characters XML 1.0 cannot represent at all
  // become U+FFFD, the three it can stay.
  EXPECT_EQ(XmlSafeTextFromAnalysis("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
  // The length is passed because of the embedded NUL; NUL, 0x01 and 0x1F each become the
  // three-byte U+FFFD.
  EXPECT_EQ(XmlSafeTextFromAnalysis(std::string("a\0b\x01\x1F", 5)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(XmlSafeTextFromAnalysis("a\tb\nc\rd"), "a\tb\nc\rd");
}

TEST(XmlText, PathsStayUtf8OrAreTakenAsWindows1252) {
  // Valid UTF-8 is kept. A sequence that is not valid UTF-8 (overlong, surrogate or cut short) is
  // read byte by byte as Windows-1252, so 0x80 gives the euro sign's E2 82 AC and 0x82 gives E2 80
  // 9A.
  const std::pair<std::string, std::string> cases[] = {
      {"plain.d", "plain.d"},
      {"Caf\xC3\xA9 \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xF0\x9F\x98\x80"},  // UTF-8 as it is
      {"Caf\xE9", "Caf\xC3\xA9"},                                          // Windows-1252
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                                   // overlong form
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},                 // surrogate
      {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},                               // cut short
  };
  for (const auto& [strPath, strText] : cases) EXPECT_EQ(TextFromPath(strPath), strText) << strPath;
}

TEST(XmlText, EscapesWhatWouldEndAnAttributeOrATag) {
  std::string strOut = "x";
  // Tab, newline and carriage return become character references, because XML attribute-value
  // normalization would otherwise turn them into spaces.
  AppendXmlEscaped(strOut, "<a href=\"b\">&'c'\t\n\r</a>");
  EXPECT_EQ(strOut, "x&lt;a href=&quot;b&quot;&gt;&amp;&apos;c&apos;&#9;&#10;&#13;&lt;/a&gt;");
}

TEST(XmlText, IdentifiersAreNamesWhateverTheText) {
  const std::pair<const char*, const char*> cases[] = {
      {"modern.d", "modern.d"}, {"1st run", "_1st_run"}, {"", "_"}, {".hidden", "_.hidden"},
      {"a/b\\c:d\"e", "a_b_c_d_e"}, {"Caf\xC3\xA9", "Caf__"}, {"-x", "_-x"},
  };
  // A byte that cannot appear in a name becomes an underscore, so the two-byte é gives two
  // underscores. A leading digit, dot or hyphen, or an empty text, gets an underscore in front.
  for (const auto& [pszText, pszId] : cases) EXPECT_EQ(MakeXmlId(pszText), pszId) << pszText;
}

TEST(XmlText, NumbersReadBackAsTheSameDouble) {
  for (double dValue : {0.0, 100.0, 0.1, 341.3699951171875, 274877.906944, 1e-300, -3.0, 1e300,
                        std::numeric_limits<double>::denorm_min(), std::nextafter(1.0, 2.0)}) {
    const std::string strText = DoubleText(dValue);
    EXPECT_EQ(std::strtod(strText.c_str(), nullptr), dValue) << strText;
  }
  EXPECT_EQ(DoubleText(100.0), "100");
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(DoubleText(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(XmlText, DateTimesAreUtcCalendarTimes) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "1970-01-01T00:00:00Z"},          {1079338830, "2004-03-15T08:20:30Z"},
      {951782400, "2000-02-29T00:00:00Z"},  {-1, "1969-12-31T23:59:59Z"},
      {-2147483648LL, "1901-12-13T20:45:52Z"}, {2147483647, "2038-01-19T03:14:07Z"},
  };
  // Negative counts fall before 1970, and the signed 32-bit limits land in 1901 and 2038.
  for (const auto& [nSeconds, pszText] : cases) EXPECT_EQ(XmlDateTimeUtc(nSeconds), pszText) << nSeconds;
}

}  // namespace
}  // namespace ZENIT::EXPORT
