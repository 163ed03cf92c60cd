#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "access/AnalysisDirectory.h"
#include "tests/platform/TempDir.h"

namespace ZENIT::CORVANEACCESS {
namespace {

// An analysis directory is one the reader opens: its file matched in any letter case, a file
// and not a folder of that name.
TEST(AnalysisDirectoryTest, FindsTheFileAsTheReaderOpensIt) {
  struct SCase {
    const char* szName;
    std::function<std::string(const ZENIT::TEST::CTempDir&)> fnMake;  // the directory to ask about
    const char* szFile;  // the file's name as found; null: none
  };
  const SCase arrCases[] = {
      {"lower case", [](const auto& dir) { dir.WriteFile("a.d/analysis.zel", "x"); return dir / "a.d"; }, "analysis.zel"},
      {"upper case", [](const auto& dir) { dir.WriteFile("a.d/ANALYSIS.ZEL", "x"); return dir / "a.d"; }, "ANALYSIS.ZEL"},
      {"mixed case", [](const auto& dir) { dir.WriteFile("a.d/Analysis.Zel", "x"); return dir / "a.d"; }, "Analysis.Zel"},
      {"a folder of that name",
       [](const auto& dir) { std::filesystem::create_directories(dir / "a.d/analysis.zel"); return dir / "a.d"; }, nullptr},
      {"only deeper down", [](const auto& dir) { dir.WriteFile("a.d/b.d/analysis.zel", "x"); return dir / "a.d"; }, nullptr},
      {"another name", [](const auto& dir) { dir.WriteFile("a.d/analysis.zel.bak", "x"); return dir / "a.d"; }, nullptr},
      {"a file", [](const auto& dir) { return dir.WriteFile("analysis.zel", "x"); }, nullptr},
      {"missing", [](const auto& dir) { return dir / "missing.d"; }, nullptr},
  };
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    ZENIT::TEST::CTempDir dir;
    const std::string strDirectory = c.fnMake(dir);
    const std::optional<std::string> strFound = FindAnalysisFile(strDirectory);
    EXPECT_EQ(IsAnalysisDirectory(strDirectory), c.szFile != nullptr);
    if (c.szFile == nullptr) {
      EXPECT_FALSE(strFound) << *strFound;
      continue;
    }
    ASSERT_TRUE(strFound);
    // Spelled as on disk where names are told apart by case; Windows opens it either way.
    if (std::filesystem::path::preferred_separator == '/') {
      EXPECT_EQ(std::filesystem::path(*strFound).filename().string(), c.szFile);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(*strFound));
  }
}

TEST(AnalysisDirectoryTest, RefusalNamesTheAnalysisBelowWithThePlatformsSeparator) {
  ZENIT::TEST::CTempDir dir;
  dir.WriteFile("batch/day1/run.d/ANALYSIS.ZEL", "x");
  const std::string strBatch = dir / "batch";
  const char cSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  EXPECT_EQ(DescribeRefusal(strBatch), "The directory " + strBatch + " holds no analysis.zel itself; " + strBatch +
                                           cSeparator + "day1" + cSeparator + "run.d does, and may be the analysis meant.");
  // A directory the reader opens: the access layer's own message says what else is wrong.
  EXPECT_EQ(DescribeRefusal(dir / "batch/day1/run.d"), "");
}

}  // namespace
}  // namespace ZENIT::CORVANEACCESS
