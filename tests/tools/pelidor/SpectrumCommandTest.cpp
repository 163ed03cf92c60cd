/*
 * Checks the spectrum command's two-column mz/intensity output against the spectra the synthetic
 * writer is known to produce, for both line and profile data, and checks the one-line failures and
 * their exit statuses. Rows parses the output back into number pairs. The fixture gives each test
 * its own temporary directory and 30 profile points per spectrum.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

// The rows under the header, each parsed back into its two numbers.
std::vector<std::pair<double, double>> Rows(const std::string& strOut) {
  std::istringstream in(strOut);
  std::string strLine;
  std::getline(in, strLine);
  EXPECT_EQ(strLine, "mz\tintensity");
  std::vector<std::pair<double, double>> vecRows;
  while (std::getline(in, strLine)) {
    const size_t nTab = strLine.find('\t');
    std::pair<double, double> row;
    // If a field does not parse, from_chars leaves the value-initialized zero in place, which then
    // shows up as a mismatch.
    std::from_chars(strLine.data(), strLine.data() + nTab, row.first);
    std::from_chars(strLine.data() + nTab + 1, strLine.data() + strLine.size(), row.second);
    vecRows.push_back(row);
  }
  return vecRows;
}

class SpectrumCommandTest : public ::testing::Test {
protected:
  SpectrumCommandTest() { m_settings.content.nPointsPerProfile = 30; }
  ZENIT::TEST::CTempDir m_dir;
  std::string m_strPath = m_dir / "run.d";
  ZELWRITER::SAnalysisSettings m_settings;
};

TEST_F(SpectrumCommandTest, LineAndProfileColumnsAsStored) {
  WriteAnalysis(m_strPath, m_settings, 3);
  // Index 1 is the second written spectrum, which the command line calls 2; spectrum numbers given
  // to the command start at 1.
  const auto written = WrittenSpectra(m_settings, 3)[1];
  const SRun line = RunTool({"spectrum", m_strPath, "2"});
  EXPECT_EQ(line.nStatus, 0);
  const auto vecLine = Rows(line.strOut);
  ASSERT_EQ(vecLine.size(), written.vecPeaks.size());
  for (size_t i = 0; i < vecLine.size(); ++i) {
    // The floats the analysis stores, in their own shortest form.
    EXPECT_EQ(static_cast<float>(vecLine[i].first), written.vecPeaks[i].fMass);
    EXPECT_EQ(static_cast<float>(vecLine[i].second), written.vecPeaks[i].fIntensity);
  }
  // No float needs more than 9 significant digits; a double's text of one shows up to 17.
  auto significantDigits = [](const std::string& strNumber) {
    std::string strDigits;
    // Only the mantissa counts, so everything from an exponent marker on is dropped, and leading
    // zeros are skipped; "0.000123" counts 3 digits.
    for (char c : strNumber.substr(0, strNumber.find_first_of("eE")))
      if (c >= '0' && c <= '9' && !(c == '0' && strDigits.empty())) strDigits += c;
    return strDigits.size();
  };
  std::istringstream rows(line.strOut);
  std::string strField;
  std::getline(rows, strField);  // the header
  while (rows >> strField) EXPECT_LE(significantDigits(strField), 9u) << strField;
  const SRun profile = RunTool({"spectrum", "--profile", m_strPath, "2"});
  EXPECT_EQ(profile.nStatus, 0);
  const auto vecProfile = Rows(profile.strOut);
  ASSERT_EQ(vecProfile.size(), written.vecProfile.size());
  // The first profile point's m/z is its index divided by the points per unit; for example, index
  // 4000 at 20 points per unit gives 200.
  EXPECT_DOUBLE_EQ(vecProfile[0].first, static_cast<double>(written.nFirstIndex) / written.nPointsPerUnit);
  EXPECT_EQ(vecProfile[5].second, written.vecProfile[5]);
}

TEST_F(SpectrumCommandTest, FailuresAreOneLineWithTheirStatus) {
  // Without profile coding, the --profile request in the second case has nothing to print.
  m_settings.eProfile = ZELWRITER::EProfileCoding::None;
  WriteAnalysis(m_strPath, m_settings, 3);
  const std::string strMissing = m_dir / "missing.d";
  const struct {
    std::vector<std::string> vecArgs;
    int nStatus;
    std::string strErr;
  } cases[] = {
      {{"spectrum", m_strPath, "4"}, 1, "pelidor spectrum: no spectrum 4: the analysis holds 3 spectra\n"},
      {{"spectrum", m_strPath, "1", "--profile"}, 1, "pelidor spectrum: spectrum 1 has no profile data\n"},
      {{"spectrum", strMissing, "1"}, 2, "pelidor spectrum: The analysis " + strMissing + " does not exist.\n"},
  };
  // Each failure writes exactly the given line to standard error and nothing to standard output; a
  // spectrum that is not there exits 1, an analysis that is not there exits 2.
  for (const auto& c : cases) {
    const SRun run = RunTool(c.vecArgs);
    EXPECT_EQ(run.nStatus, c.nStatus);
    EXPECT_EQ(run.strOut, "");
    EXPECT_EQ(run.strErr, c.strErr);
  }
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
