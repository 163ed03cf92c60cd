/*
 * Unit tests for the tool's output helpers: number and date text, the JSON writer, and conversion
 * of paths and analysis text to UTF-8. Each test feeds fixed inputs and compares the exact text
 * produced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pelidor/JsonWriter.h"
#include "tools/pelidor/NumberText.h"
#include "tools/pelidor/OutputText.h"

namespace ZENIT::PELIDOR {
namespace {

// Integral values keep a .0, very large and very small magnitudes switch to exponent form with at
// least two exponent digits, and negative zero keeps its sign.
TEST(NumberTextTest, ShortestRoundTripWithAFractionMark) {
  const std::pair<double, const char*> cases[] = {
      {2.0, "2.0"},          {100.05, "100.05"},  {0.1, "0.1"},   {-3.0, "-3.0"},
      {1e20, "1e+20"},       {1.5e-7, "1.5e-07"}, {-0.0, "-0.0"}, {123.4000015258789, "123.4000015258789"},
      {5e-324, "5e-324"},    {1e16, "1e+16"},
  };
  for (const auto& [dValue, pszText] : cases) EXPECT_EQ(DoubleText(dValue), pszText);
  // This value is checked by parsing the text back, so only the round trip is required, not
  // particular digits.
  const double dOdd = 341.3699951171875;
  EXPECT_EQ(std::stod(DoubleText(dOdd)), dOdd);
}

// The cases include negative seconds, the 32-bit signed minimum, and a value past the 32-bit
// signed maximum.
TEST(NumberTextTest, DateTimeOfSecondsSince1970) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "1970-01-01 00:00:00"},          {-1, "1969-12-31 23:59:59"},
      {1079338830, "2004-03-15 08:20:30"}, {951782400, "2000-02-29 00:00:00"},
      {4102444800, "2100-01-01 00:00:00"}, {-2147483648LL, "1901-12-13 20:45:52"},
  };
  for (const auto& [nSeconds, pszText] : cases) EXPECT_EQ(DateTimeText(nSeconds), pszText);
}

TEST(JsonWriterTest, WritesNestedDocumentsWithEscapesAndNullForNonFinite) {
  std::ostringstream out;
  CJsonWriter json(out);
  json.BeginObject();
  json.Member("text", "a\"b\\c\nd\x1f");
  json.Key("numbers");
  json.NumberArray(std::vector<double>{1.0, std::nan(""), std::numeric_limits<double>::infinity(), 0.25});
  json.Key("empty");
  json.BeginArray();
  json.EndArray();
  json.Member("count", int64_t{-7});
  json.Key("nothing");
  json.Null();
  json.EndObject();
  json.Finish();
  EXPECT_EQ(out.str(),
            "{\n \"text\": \"a\\\"b\\\\c\\nd\\u001f\",\n \"numbers\": [\n  1.0,\n  null,\n  null,\n  0.25\n ],\n"
            " \"empty\": [],\n \"count\": -7,\n \"nothing\": null\n}\n");
}

TEST(JsonWriterTest, ValuesMadeApartAndLongDocumentsComeOutAsWrittenInOnePiece) {
  // Longer than what the writer gathers before handing it on, so that the text crosses pieces.
  constexpr int ELEMENTS = 3000;
  const auto WriteElement = [](CJsonWriter& json, int i) {
    json.BeginObject();
    json.Member("index", int64_t{i});
    json.Member("name", "spectrum \"" + std::to_string(i) + "\"");
    json.Key("values");
    json.NumberArray(std::vector<double>{i * 0.5, -1.0 / (i + 1)});
    json.EndObject();
  };
  const auto WriteDocument = [&](bool bApart) {
    std::ostringstream out;
    CJsonWriter json(out);
    json.BeginObject();
    json.Key("spectra");
    json.BeginArray();
    std::string strElement;
    for (int i = 0; i < ELEMENTS; ++i) {
      if (!bApart) {
        WriteElement(json, i);
        continue;
      }
      strElement.clear();
      // A writer into a string that starts at depth 2 indents the element as if it were written in
      // place, so RawValue can splice it in byte for byte.
      CJsonWriter element(strElement, 2);
      WriteElement(element, i);
      json.RawValue(strElement);
    }
    json.EndArray();
    json.EndObject();
    json.Finish();
    return out.str();
  };
  const std::string strDirect = WriteDocument(false);
  // Makes sure the document is long enough to cross the writer's buffered pieces, which the
  // comparison below depends on.
  EXPECT_GT(strDirect.size(), 256u * 1024);
  EXPECT_EQ(WriteDocument(true), strDirect);
  const std::string strStart = "{\n \"spectra\": [\n  {\n   \"index\": 0,\n   \"name\": \"spectrum \\\"0\\\"\",";
  const std::string strEnd = "  }\n ]\n}\n";
  EXPECT_EQ(strDirect.substr(0, strStart.size()), strStart);
  EXPECT_EQ(strDirect.substr(strDirect.size() - strEnd.size()), strEnd);

  // A document cut short (a failure on the way) still reaches the stream as far as it got.
  std::ostringstream out;
  {
    // Destroying the writer with the array still open passes on what was written, with no closing
    // bracket added.
    CJsonWriter json(out);
    json.BeginArray();
    json.Integer(1);
  }
  EXPECT_EQ(out.str(), "[\n 1");
}

// A path that is already valid UTF-8 is kept; otherwise its bytes are read as Windows-1252, as is
// text from the analysis. The table pairs byte strings with whether IsValidUtf8 accepts them.
TEST(OutputTextTest, PathsStayUtf8AndOtherBytesAreWindows1252) {
  EXPECT_EQ(TextFromPath("/data/M\xC3\xBCller.d"), "/data/M\xC3\xBCller.d");
  EXPECT_EQ(TextFromPath("C:\\M\xFCller.d"), "C:\\M\xC3\xBCller.d");
  EXPECT_EQ(TextFromAnalysis("\x80 5"), "\xE2\x82\xAC 5");
  const std::pair<const char*, bool> cases[] = {
      {"plain", true},      {"\xC3\xBC", true},  {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},      {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
      {"\xE0\x80\xAF", false}, {"\xFF", false},
  };
  for (const auto& [pszText, bValid] : cases) EXPECT_EQ(IsValidUtf8(pszText), bValid) << pszText;
}

}  // namespace
}  // namespace ZENIT::PELIDOR
