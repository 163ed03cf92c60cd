/*
 * Runs the tool's dump command on analyses written with the writer library and on fixture
 * directories, and checks the JSON it prints. The tests cover every spectrum as stored, text
 * escaping and recoding, the options that add or leave out parts, identical output for any thread
 * count, and the error document for a missing or corrupt analysis. The fixture's Dump helper
 * expects success with nothing on standard error before it parses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/JsonValue.h"
#include "tests/tools/pelidor/PelidorRun.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

constexpr uint32_t SPECTRA = 9;

class DumpCommandTest : public ::testing::Test {
protected:
  DumpCommandTest() { m_settings.content.nPointsPerProfile = 40; }
  SJsonValue Dump(const std::vector<std::string>& vecOptions) {
    std::vector<std::string> vecArgs = {"dump", m_strPath};
    vecArgs.insert(vecArgs.end(), vecOptions.begin(), vecOptions.end());
    const SRun run = RunTool(vecArgs);
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.strErr, "");
    return ParseJson(run.strOut);
  }

  ZENIT::TEST::CTempDir m_dir;
  // Declared after m_dir, which must already exist because the path is built from it.
  std::string m_strPath = m_dir / "run.d";
  ZELWRITER::SAnalysisSettings m_settings;
};

TEST_F(DumpCommandTest, WritesEverySpectrumAsStored) {
  WriteAnalysis(m_strPath, m_settings, SPECTRA);
  const SJsonValue dump = Dump({});
  EXPECT_EQ(dump["path"].strValue, m_strPath);
  EXPECT_EQ(dump["analysis"]["name"].strValue, "run.d");
  EXPECT_EQ(dump["analysis"]["acquisition_time"].dValue, 1710495000.0);
  EXPECT_TRUE(dump["warnings"].vecElements.empty());
  ASSERT_EQ(dump["spectrum_count"].dValue, SPECTRA);
  ASSERT_EQ(dump["spectra"].vecElements.size(), SPECTRA);
  // Recomputes the spectra the writer produced from the same settings and count, to compare them
  // with what the dump read.
  const auto vecWritten = WrittenSpectra(m_settings, SPECTRA);
  for (size_t i = 0; i < SPECTRA; ++i) {
    SCOPED_TRACE(i);
    const SJsonValue& spectrum = dump["spectra"][i];
    const auto& written = vecWritten[i];
    // Spectra are numbered from one in the dump, and the level is shown minus one, so an MS1
    // spectrum has msms_level 0.
    EXPECT_EQ(spectrum["index"].dValue, static_cast<double>(i + 1));
    EXPECT_EQ(spectrum["msms_level"].dValue, written.nMsLevel - 1);
    ASSERT_EQ(spectrum["precursors"].vecElements.size(), written.vecPrecursors.size());
    for (size_t p = 0; p < written.vecPrecursors.size(); ++p)
      EXPECT_EQ(spectrum["precursors"][p].dValue, written.vecPrecursors[p]);
    // Retention time is the stored tick count times the seconds per tick, allowed to differ by a
    // thousandth.
    EXPECT_NEAR(spectrum["retention_time"].dValue, static_cast<double>(written.nTicks) * ZELWRITER::SECONDS_PER_TICK,
                1e-3);
    const SJsonValue& line = spectrum["line"];
    ASSERT_EQ(line["mz"].vecElements.size(), written.vecPeaks.size());
    for (size_t p = 0; p < written.vecPeaks.size(); ++p) {
      // Peak fields are floats, and widening them to double is exact, so exact equality is
      // expected.
      EXPECT_EQ(line["mz"][p].dValue, written.vecPeaks[p].fMass);
      EXPECT_EQ(line["intensity"][p].dValue, written.vecPeaks[p].fIntensity);
    }
    EXPECT_EQ(spectrum["profile"]["intensity"].vecElements.size(), written.vecProfile.size());
    EXPECT_EQ(spectrum["parameters"][1]["value"].strValue, written.bNegative ? "Negative" : "Positive");
    EXPECT_FALSE(spectrum.Has("variables"));
  }
}

TEST_F(DumpCommandTest, TextsArriveAsEscapedUtf8) {
  // The setting is taken as Windows-1252, so byte 0xFC must arrive as the two UTF-8 bytes checked
  // at the end.
  m_settings.strOperator = "J. M\xFCller";                   // Windows-1252
  m_settings.strSample = "BSA \"1\" \\ 100\tfmol\x01\x80";  // quote, backslash, controls, euro sign
  WriteAnalysis(m_strPath, m_settings, 1);
  const SRun run = RunTool({"dump", m_strPath, "--no-arrays"});
  EXPECT_NE(run.strOut.find("\"BSA \\\"1\\\" \\\\ 100\\tfmol\\u0001\xE2\x82\xAC\""), std::string::npos) << run.strOut;
  const SJsonValue dump = ParseJson(run.strOut);
  EXPECT_EQ(dump["analysis"]["operator"].strValue, "J. M\xC3\xBCller");
}

TEST_F(DumpCommandTest, NoArraysLeavesOutLineAndProfile) {
  WriteAnalysis(m_strPath, m_settings, 3);
  const SJsonValue dump = Dump({"--no-arrays"});
  ASSERT_EQ(dump["spectra"].vecElements.size(), 3u);
  for (const SJsonValue& spectrum : dump["spectra"].vecElements) {
    EXPECT_FALSE(spectrum.Has("line"));
    EXPECT_FALSE(spectrum.Has("profile"));
    EXPECT_TRUE(spectrum.Has("parameters"));
  }
}

TEST_F(DumpCommandTest, MissingDataKindIsNull) {
  m_settings.eProfile = ZELWRITER::EProfileCoding::None;
  WriteAnalysis(m_strPath, m_settings, 2);
  const SJsonValue dump = Dump({});
  // With profile coding off, the profile member is present but null, while the line data is still
  // there.
  EXPECT_TRUE(dump["spectra"][1]["profile"].IsNull());
  EXPECT_FALSE(dump["spectra"][1]["line"].IsNull());
}

TEST_F(DumpCommandTest, VariablesListEveryDescribedValueWithItsType) {
  WriteAnalysis(m_strPath, m_settings, 2);
  const SJsonValue dump = Dump({"--variables"});
  const auto& vecVariables = dump["spectra"][0]["variables"].vecElements;
  ASSERT_FALSE(vecVariables.empty());
  double dLastId = 0.0;
  for (const SJsonValue& variable : vecVariables) {
    // Because the first comparison is against zero, strict growth also requires every id to be
    // positive.
    EXPECT_GT(variable["id"].dValue, dLastId);  // ascending, the undescribed one left out
    EXPECT_NE(variable["id"].dValue, ZELWRITER::CSyntheticAcquisition::UNDESCRIBED_VARIABLE_ID);
    dLastId = variable["id"].dValue;
    const std::string strName = variable["displayname"].strValue;
    if (strName == "Ion Polarity") {
      EXPECT_EQ(variable["value"].strValue, "Positive");
    }
    if (strName == "Offset") {
      EXPECT_EQ(variable["value"].dValue, -5.0);
      // The text keeps the value's own formatting, -5 without a decimal and 115.0 with one,
      // alongside the numeric value.
      EXPECT_EQ(variable["text"].strValue, "-5");
    }
    if (strName == "Cap Exit") {
      EXPECT_EQ(variable["value"].dValue, 115.0);
      EXPECT_EQ(variable["text"].strValue, "115.0");
      EXPECT_EQ(variable["unit"].strValue, "V");
      EXPECT_EQ(variable["group"].strValue, "Trap");
    }
  }
}

TEST_F(DumpCommandTest, ThreadsWriteTheDocumentOneThreadWrites) {
  m_settings.content.nPointsPerProfile = 200;
  WriteAnalysis(m_strPath, m_settings, 30);
  std::vector<std::string> vecPaths = {m_strPath};
  for (const char* pszGolden : {"modern.d", "legacy", "zerorun.d", "nomethod.d"})
    vecPaths.push_back(std::string(PELIDOR_FIXTURES_DIR) + "/" + pszGolden);
  for (const std::string& strPath : vecPaths) {
    for (const std::vector<std::string>& vecOptions : {std::vector<std::string>{"--variables"}, {"--no-arrays"}}) {
      std::vector<std::string> vecArgs = {"dump", strPath, "--threads", "1"};
      vecArgs.insert(vecArgs.end(), vecOptions.begin(), vecOptions.end());
      const SRun one = RunTool(vecArgs);
      EXPECT_EQ(one.nStatus, 0) << strPath;
      for (const char* pszThreads : {"2", "7"}) {
        // Slot 3 holds the value after --threads. Output with two and seven threads must match the
        // one-thread run byte for byte, including its status and standard error when that run
        // fails.
        vecArgs[3] = pszThreads;
        const SRun several = RunTool(vecArgs);
        EXPECT_EQ(several.nStatus, one.nStatus) << strPath << ' ' << pszThreads;
        EXPECT_EQ(several.strOut, one.strOut) << strPath << ' ' << pszThreads;
        EXPECT_EQ(several.strErr, one.strErr) << strPath << ' ' << pszThreads;
      }
    }
  }
}

TEST_F(DumpCommandTest, OpenFailureIsAnErrorDocumentWithStatus2) {
  const std::string strMissing = m_dir / "missing.d";
  // An analysis file of 100 identical bytes, which the tool must report as corrupt.
  m_dir.WriteFile("broken.d/analysis.zel", std::string(100, '\x55'));
  const std::string strBroken = m_dir / "broken.d";
  const struct {
    std::string strPath;
    int nKind;
    std::string strMessage;
  } cases[] = {
      {strMissing, 0, "The analysis " + strMissing + " does not exist."},
      {strBroken, 1, "The analysis file " + strBroken + "\\analysis.zel is corrupt."},
  };
  for (const auto& c : cases) {
    const SRun run = RunTool({"dump", c.strPath, "--variables"});
    EXPECT_EQ(run.nStatus, 2);
    // On open failure the error goes to standard output as a JSON document, with the same status
    // for both cases and nothing on standard error.
    EXPECT_EQ(run.strErr, "");
    // The template fixes the document's shape; its values are overwritten with this case's kind,
    // message and path before comparing.
    SJsonValue expected = ParseJson(R"({"path": "@", "error": {"kind": 0, "message": "@M"}})");
    expected.mapMembers["error"].mapMembers["kind"].dValue = c.nKind;
    expected.mapMembers["error"].mapMembers["message"].strValue = c.strMessage;
    expected.mapMembers["path"].strValue = c.strPath;
    // An empty list of differences means the two documents agree.
    EXPECT_EQ(CompareJson(ParseJson(run.strOut), expected, {}, 0.0), std::vector<std::string>{}) << run.strOut;
  }
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
