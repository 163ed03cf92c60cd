// The page as a file: its data slot holds the analyses as JSON that nothing stored can break out
// of, and everything it needs is inline.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/tools/pelidor/JsonValue.h"
#include "report/ReportJson.h"
#include "report/ReportPage.h"

namespace ZENIT::REPORT {
namespace {

using PELIDOR::TEST::ParseJson;
using PELIDOR::TEST::SJsonValue;

// The exact opening tag the page writer emits for its data element.
const char* const DATA_START = "<script type=\"application/json\" id=\"report-data\">";

std::string Page(const std::vector<SReportAnalysis>& vecAnalyses) {
  std::string strPage;
  // WriteReportPage emits the page in chunks; they are appended in order.
  WriteReportPage(vecAnalyses, [&](std::string_view sv) { strPage += sv; });
  return strPage;
}

// The text of the data element, as an HTML parser finds its end.
std::string DataText(const std::string& strPage) {
  const size_t nStart = strPage.find(DATA_START);
  EXPECT_NE(nStart, std::string::npos);
  const size_t nBegin = nStart + std::string(DATA_START).size();
  // The search is case-sensitive; the hostile-text test separately asserts the data holds no '<',
  // which also rules out "</SCRIPT".
  return strPage.substr(nBegin, strPage.find("</script", nBegin) - nBegin);
}

// An MS1 spectrum with a two-peak line and an MS2 spectrum with no line. The operator holds an
// apostrophe, an ampersand and double quotes so escaping is exercised.
SReportAnalysis TwoSpectra(const std::string& strName) {
  SReportAnalysis analysis;
  analysis.header.strName = strName;
  analysis.header.strOperator = "Dr. O'Brien & \"Co\"";
  analysis.header.bIntact = true;
  analysis.vecRetentionTime = {1.5, 3.25};
  analysis.vecMsLevel = {1, 2};
  analysis.vecTotalIonCurrent = {3000.0, 12.5};
  analysis.vecBasePeakIntensity = {2000.0, 12.5};
  analysis.vecBasePeakMz = {400.123456, 0.0};
  analysis.vecPrecursorMz = {0.0, 622.0293};
  analysis.vecLines = {{{300.0, 400.123456}, {1000.0, 2000.0}}, {}};
  return analysis;
}

TEST(ReportPage, StoredTextsCannotEndTheDataElement) {
  const char* const hostile[] = {"</script><script>alert(1)</script>", "<!--<script>", "</SCRIPT >", "a]]>&amp;<b>"};
  for (const char* pszName : hostile) {
    SCOPED_TRACE(pszName);
    const std::string strPage = Page({TwoSpectra(pszName)});
    const std::string strData = DataText(strPage);
    // With no '<' left in the data, no closing tag or comment opener of any case can end the
    // element early.
    EXPECT_EQ(strData.find('<'), std::string::npos);
    // The data runs up to its own element's end, and reads back as written.
    const SJsonValue data = ParseJson(strData);
    EXPECT_EQ(data["analyses"][0]["header"]["name"].strValue, pszName);
    // The raw name must not follow "<title>", so the title is escaped as HTML text.
    EXPECT_EQ(strPage.find(std::string("<title>") + pszName), std::string::npos) << "the title is HTML text";
  }
}

TEST(ReportPage, DataHoldsTheColumnsRoundedForDrawing) {
  const SJsonValue data = ParseJson(DataText(Page({TwoSpectra("a.d"), TwoSpectra("b.d")})));
  ASSERT_EQ(data["analyses"].vecElements.size(), 2u);
  const SJsonValue& a = data["analyses"][1];
  EXPECT_EQ(a["header"]["name"].strValue, "b.d");
  EXPECT_EQ(a["header"]["operator"].strValue, "Dr. O'Brien & \"Co\"");
  EXPECT_TRUE(a["header"]["intact"].bValue);
  // "levels" counts spectra per MS level: one of each here.
  EXPECT_EQ(a["header"]["levels"]["1"].dValue, 1);
  EXPECT_EQ(a["header"]["levels"]["2"].dValue, 1);
  EXPECT_EQ(a["rt"][1].dValue, 3.25);
  EXPECT_EQ(a["level"][1].dValue, 2);
  EXPECT_EQ(a["tic"][0].dValue, 3000);
  // 400.123456 is written as 400.1235, m/z rounded to four decimals; 622.0293 already fits.
  EXPECT_EQ(a["bpmz"][0].dValue, 400.1235);
  EXPECT_EQ(a["precursor"][1].dValue, 622.0293);
  // Each line is [mz array, intensity array]; spectrum 1 has no line and writes null.
  EXPECT_EQ(a["lines"][0][0][1].dValue, 400.1235);
  EXPECT_EQ(a["lines"][0][1][1].dValue, 2000);
  EXPECT_TRUE(a["lines"][1].IsNull());
  // With no profiles gathered, the column is null rather than an empty array.
  EXPECT_TRUE(a["profiles"].IsNull());
}

TEST(ReportPage, EverythingIsInlineWithTheLibrarysLicence) {
  const std::string strPage = Page({TwoSpectra("a.d")});
  // rfind from position 0 only matches at the start, so the page must begin with the doctype.
  EXPECT_EQ(strPage.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(strPage.find("<title>a.d - Pelidor report</title>"), std::string::npos);
  EXPECT_NE(strPage.find("Permission is hereby granted, free of charge"), std::string::npos);
  EXPECT_NE(strPage.find("Leon Sorokin"), std::string::npos);
  // Both template placeholders must have been replaced.
  EXPECT_EQ(strPage.find("{{TITLE}}"), std::string::npos);
  EXPECT_EQ(strPage.find("{{DATA}}"), std::string::npos);
  // None of these tags or rules that load outside resources may appear anywhere in the page.
  for (const char* pszFetching : {"<script src", "<link", "<img", "@import", "<iframe"})
    EXPECT_EQ(strPage.find(pszFetching), std::string::npos) << pszFetching;
}

TEST(ReportPage, NonFiniteNumbersAreNull) {
  SReportAnalysis analysis = TwoSpectra("a.d");
  analysis.vecTotalIonCurrent[0] = std::numeric_limits<double>::infinity();
  analysis.vecRetentionTime[1] = std::numeric_limits<double>::quiet_NaN();
  const SJsonValue data = ParseJson(DataText(Page({analysis})));
  // An infinite total ion current and a NaN retention time both become JSON null.
  EXPECT_TRUE(data["analyses"][0]["tic"][0].IsNull());
  EXPECT_TRUE(data["analyses"][0]["rt"][1].IsNull());
}

TEST(ReportPage, SpectraOfARangeAreThatSliceOfTheWholeDocument) {
  SReportAnalysis analysis = TwoSpectra("three");
  analysis.vecRetentionTime.push_back(5.0);
  analysis.vecMsLevel.push_back(3);
  analysis.vecTotalIonCurrent.push_back(7.0);
  analysis.vecBasePeakIntensity.push_back(7.0);
  analysis.vecBasePeakMz.push_back(500.0);
  analysis.vecPrecursorMz.push_back(700.5);
  analysis.vecLines.push_back({{500.0}, {7.0}});
  std::string strWhole;
  // The whole document, written for comparison, is what each slice must match.
  WriteReportJson({analysis}, [&](std::string_view sv) { strWhole += sv; });
  const SJsonValue whole = ParseJson(strWhole)["analyses"][0];

  struct SCase {
    size_t nFirst, nLast, nExpectedFirst, nExpectedCount;
  };
  // Ranges beyond the spectra are cut to those there are: a page asking past the end gets none.
  const SCase cases[] = {{0, 3, 0, 3}, {1, 3, 1, 2}, {2, 99, 2, 1}, {3, 3, 3, 0}, {7, 9, 3, 0}, {2, 1, 1, 0}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.nFirst) + ".." + std::to_string(c.nLast));
    std::string strJson;
    WriteSpectraJson(analysis, c.nFirst, c.nLast, [&](std::string_view sv) { strJson += sv; });
    const SJsonValue part = ParseJson(strJson);
    EXPECT_EQ(part["first"].dValue, static_cast<double>(c.nExpectedFirst));
    for (const char* pszColumn : {"rt", "level", "tic", "bpi", "bpmz", "precursor", "lines"}) {
      SCOPED_TRACE(pszColumn);
      ASSERT_EQ(part[pszColumn].vecElements.size(), c.nExpectedCount);
      for (size_t i = 0; i < c.nExpectedCount; ++i) {
        const SJsonValue& value = part[pszColumn][i];
        const SJsonValue& expected = whole[pszColumn][c.nExpectedFirst + i];
        // Numbers must match exactly; the lines column holds arrays or null and is compared by
        // element count only.
        if (expected.eKind == SJsonValue::EKind::Number) EXPECT_EQ(value.dValue, expected.dValue);
        else EXPECT_EQ(value.vecElements.size(), expected.vecElements.size());
      }
    }
    // A slice never carries profiles when the analysis has none.
    EXPECT_TRUE(part["profiles"].IsNull());
  }
}

}  // namespace
}  // namespace ZENIT::REPORT
