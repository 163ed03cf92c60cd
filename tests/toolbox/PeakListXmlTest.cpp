/*
 * Checks the XML text that CStandardFinderResult::ExportXML writes for a peak list: byte for byte
 * against expected strings and, where xmllint is installed, for well-formedness. Each test builds
 * peaks through CStandardPeak setters, passes them in with SetPeakList and exports to a string
 * stream. A peak's set fields appear in a fixed order after its meth and type children. Other
 * tests check that the caller's number format survives the export, and that a stream already in a
 * failed state makes ExportXML return false.
 */
#include "toolbox/StandardFinderResult.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>

using ZENIT::VNK::CStandardFinderResult;
using ZENIT::VNK::CStandardPeak;

namespace {

// The EXPECT records a failed export but still returns the text written so far, so the caller's
// own comparison also runs.
std::string Export(const CStandardFinderResult& result) {
  std::ostringstream os;
  EXPECT_TRUE(result.ExportXML(os));
  return os.str();
}

std::string ExportOf(const std::vector<CStandardPeak>& peaks) {
  CStandardFinderResult result;
  result.SetPeakList(peaks);
  return Export(result);
}

// Runs a real XML parser over the text; 0 means well-formed.
int XmlLint(const std::string& text, bool bShowErrors = true) {
  // A random number in the file name gives each call its own temporary file.
  std::random_device random;
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("pelidor_pklist_" + std::to_string(random()) + ".xml");
  {
    // The inner block closes and flushes the file before xmllint reads it.
    std::ofstream file(path, std::ios::binary);
    file << text;
  }
  // The shell's exit status is returned as it is, so any nonzero value counts as a parse failure.
  // With bShowErrors false, the parser's error text is discarded.
  const int nStatus = std::system(("xmllint --noout '" + path.string() + "'" + (bShowErrors ? "" : " 2> /dev/null")).c_str());
  std::filesystem::remove(path);
  return nStatus;
}

}  // namespace

// The full peak's extra value of 99 never appears. reso is derived: mass 500 over width 0.25 gives
// 2000, written after area. A default peak still gets meth and type.
TEST(PeakListXml, WritesDeclarationRootAndOnePkPerPeakInListOrder) {
  CStandardPeak full;
  full.SetExtra(99.0);
  full.SetMass(500.0);
  full.SetWidth(0.25);
  full.SetLeftIndex(10);
  full.SetRightIndex(12);
  full.SetAbsIntensity(1500.5);
  full.SetArea(321.0);
  full.SetGoodness(0.75);
  const CStandardPeak bare;

  EXPECT_EQ(ExportOf({full, bare}),
            "<?xml version=\"1.0\"?>\n"
            "<pklist creator=\"VNK 1_1_37_0\">\n"
            "<pk>\n<meth>5</meth>\n<type>0</type>\n"
            "<mass>500</mass>\n<lind>10</lind>\n<rind>12</rind>\n<absi>1500.5</absi>\n"
            "<area>321</area>\n<reso>2000</reso>\n<goodn>0.75</goodn>\n"
            "</pk>\n"
            "<pk>\n<meth>5</meth>\n<type>0</type>\n</pk>\n"
            "</pklist>\n");
}

TEST(PeakListXml, EmptyListWritesOnlyTheRoot) {
  EXPECT_EQ(ExportOf({}),
            "<?xml version=\"1.0\"?>\n<pklist creator=\"VNK 1_1_37_0\">\n</pklist>\n");
}

TEST(PeakListXml, WritesOnlyPresentFieldsAndResolutionOnlyWithMassAndNonZeroWidth) {
  struct Case {
    const char* szName;
    void (*setUp)(CStandardPeak&);
    const char* szChildren;  // between <type>0</type> and </pk>
  };
  // A left index alone also writes a rind equal to it, while a right index alone writes no lind. A
  // zero or negative zero width gives no reso.
  const Case cases[] = {
      {"mass and width", [](CStandardPeak& p) { p.SetMass(500.0), p.SetWidth(0.25); },
       "<mass>500</mass>\n<reso>2000</reso>\n"},
      {"width without mass", [](CStandardPeak& p) { p.SetWidth(0.25); }, ""},
      {"mass without width", [](CStandardPeak& p) { p.SetMass(500.0); }, "<mass>500</mass>\n"},
      // Mass over a zero width is no resolution, not an infinite one.
      {"mass and zero width", [](CStandardPeak& p) { p.SetMass(500.0), p.SetWidth(0.0); }, "<mass>500</mass>\n"},
      {"mass and negative zero width", [](CStandardPeak& p) { p.SetMass(500.0), p.SetWidth(-0.0); },
       "<mass>500</mass>\n"},
      {"zero mass and zero width", [](CStandardPeak& p) { p.SetMass(0.0), p.SetWidth(0.0); }, "<mass>0</mass>\n"},
      {"left index only", [](CStandardPeak& p) { p.SetLeftIndex(42); },
       "<lind>42</lind>\n<rind>42</rind>\n"},
      {"right index only", [](CStandardPeak& p) { p.SetRightIndex(-3); }, "<rind>-3</rind>\n"},
      {"extra is never written", [](CStandardPeak& p) { p.SetExtra(7.0); }, ""},
      {"twelve significant digits",
       [](CStandardPeak& p) {
         // Twelve significant digits: 1234.567890123456 is cut to 1234.56789012, and the
         // fifteen-digit area and 1e-7 switch to exponent form.
         p.SetMass(1234.567890123456);
         p.SetArea(123456789012345.0);
         p.SetGoodness(1e-7);
       },
       "<mass>1234.56789012</mass>\n<area>1.23456789012e+14</area>\n<goodn>1e-07</goodn>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    CStandardPeak peak;
    c.setUp(peak);
    const std::string text = ExportOf({peak});
    const std::string expected =
        std::string("<pk>\n<meth>5</meth>\n<type>0</type>\n") + c.szChildren + "</pk>\n";
    // find is used rather than equality because the text also holds the declaration and the root.
    // Matching the whole pk element fails a case that has an extra or missing child.
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
}

TEST(PeakListXml, IgnoresAndRestoresTheCallersNumberFormat) {
  CStandardPeak peak;
  peak.SetMass(1234.567890123456);
  CStandardFinderResult result;
  result.SetPeakList({peak});

  std::ostringstream os;
  // With fixed and precision 2, the mass would print as 1234.57. The expected text shows the
  // export uses its own format, and the checks below require the caller's settings to be back
  // afterwards.
  os << std::fixed << std::setprecision(2);
  ASSERT_TRUE(result.ExportXML(os));
  EXPECT_NE(os.str().find("<mass>1234.56789012</mass>"), std::string::npos) << os.str();
  EXPECT_EQ(os.precision(), 2);
  EXPECT_EQ(os.flags() & std::ios_base::floatfield, std::ios_base::fixed);
}

TEST(PeakListXml, ReportsAFailedStream) {
  CStandardFinderResult result;
  result.SetPeakList({CStandardPeak{}});
  std::ostringstream os;
  // With badbit set, the result must be false even though the list holds a peak.
  os.setstate(std::ios_base::badbit);
  EXPECT_FALSE(result.ExportXML(os));
}

TEST(PeakListXml, OutputIsWellFormedXml) {
  // The Linux test run installs xmllint (libxml2-utils); a Windows host under Wine has none.
  if (std::system("xmllint --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "xmllint (libxml2-utils) is needed to check the peak list";
  // The checker must be able to fail, or a pass below proves nothing.
  ASSERT_NE(XmlLint("<?xml version=\"1.0\"?>\n<pklist>\n<pk>\n</pklist>\n", false), 0);

  constexpr double c_dInf = std::numeric_limits<double>::infinity();
  CStandardPeak full;
  full.SetMass(500.0);
  full.SetWidth(0.25);
  full.SetLeftIndex(10);
  full.SetAbsIntensity(1500.5);
  full.SetArea(-321.0);
  full.SetGoodness(0.75);
  CStandardPeak zeroWidth;  // no resolution
  zeroWidth.SetMass(100.0);
  zeroWidth.SetWidth(0.0);
  // A NaN mass, an infinite width and a negative infinite goodness, together with the negative
  // area above, must still export as well-formed XML. Both the empty list and the mixed list are
  // checked.
  CStandardPeak notANumber;
  notANumber.SetMass(std::numeric_limits<double>::quiet_NaN());
  notANumber.SetWidth(c_dInf);
  notANumber.SetGoodness(-c_dInf);

  for (const auto& peaks : {std::vector<CStandardPeak>{},
                            std::vector<CStandardPeak>{full, CStandardPeak{}, zeroWidth,
                                                       notANumber}}) {
    const std::string text = ExportOf(peaks);
    EXPECT_EQ(XmlLint(text), 0) << text;
  }
}
