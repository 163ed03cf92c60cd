/*
 * Runs dump with --variables on each fixture analysis that has a matching .expected.json document
 * and compares the output with that document, with a small relative tolerance on mz and
 * retention_time values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/pelidor/JsonValue.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

constexpr const char* EXPECTED_SUFFIX = ".expected.json";

// Every golden analysis beside its expected document, by folder name.
std::vector<std::string> GoldenAnalyses() {
  std::vector<std::string> vecNames;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(PELIDOR_FIXTURES_DIR, ec)) {
    const std::string strFile = entry.path().filename().string();
    const size_t nSuffix = std::string(EXPECTED_SUFFIX).size();
    if (strFile.size() > nSuffix && strFile.ends_with(EXPECTED_SUFFIX))
      vecNames.push_back(strFile.substr(0, strFile.size() - nSuffix));
  }
  std::sort(vecNames.begin(), vecNames.end());
  return vecNames;
}

std::string ReadFile(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class GoldenDumpTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenDumpTest, DumpWithVariablesGivesTheExpectedDocument) {
  const std::string strPath = std::string(PELIDOR_FIXTURES_DIR) + "/" + GetParam();
  SJsonValue expected = ParseJson(ReadFile(strPath + EXPECTED_SUFFIX));
  // Expected files hold @PATH@ wherever the tool prints the analysis path, so they carry no
  // machine-specific path.
  ReplaceInStrings(expected, "@PATH@", strPath);

  const SRun run = RunTool({"dump", strPath, "--variables"});
  EXPECT_EQ(run.nStatus, expected.Has("error") ? 2 : 0);
  EXPECT_EQ(run.strErr, "");
  // Numbers under mz and retention_time may differ by a relative 1e-12; all others must match
  // exactly.
  const std::vector<std::string> vecDiffs =
      CompareJson(ParseJson(run.strOut), expected, {"mz", "retention_time"}, 1e-12);
  std::string strShown;
  // At most 20 differences are printed, which keeps the message short when a document is wholly
  // wrong.
  for (size_t i = 0; i < vecDiffs.size() && i < 20; ++i) strShown += vecDiffs[i] + "\n";
  EXPECT_TRUE(vecDiffs.empty()) << vecDiffs.size() << " differences:\n" << strShown;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenDumpTest, ::testing::ValuesIn(GoldenAnalyses()), [](const auto& info) {
  // Test names allow only letters, digits and underscores, so run.d becomes run_d.
  std::string strName = info.param;
  for (char& c : strName)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return strName;
});

// Fails when the fixtures are missing, which would otherwise leave the parameterised suite with no
// tests at all.
TEST(GoldenAnalysesTest, TheSharedFixturesAreThere) { EXPECT_GE(GoldenAnalyses().size(), 4u); }

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
