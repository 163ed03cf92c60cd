#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/PelidorRun.h"
#include "tools/pelidor/PelidorConstants.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

// A path that is no analysis: the access layer's line comes first and stays as it is; the tool's
// own line, when it knows more, follows.
struct SRefusal {
  const char* pszName;
  std::function<std::string(const ZENIT::TEST::CTempDir&)> fnMake;  // returns the path to open
  const char* pszReason;  // the second line contains it; null: no second line
};

size_t Lines(const std::string& strText) { return static_cast<size_t>(std::count(strText.begin(), strText.end(), '\n')); }

TEST(OpenRefusalTest, TheToolSaysWhatThePathIs) {
  const SRefusal cases[] = {
      {"plain file", [](const auto& dir) { return dir.WriteFile("README.md", "# notes\n"); },
       "README.md is a file, not an analysis directory (a directory holding analysis.zel)."},
      {"empty folder", [](const auto& dir) { std::filesystem::create_directories(dir / "empty.d"); return dir / "empty.d"; },
       "holds no analysis.zel, neither directly nor in a folder below it."},
      {"folders without an analysis",
       [](const auto& dir) { dir.WriteFile("tree/a/b/notes.txt", "x"); dir.WriteFile("tree/c/analysis.zel.bak", "x"); return dir / "tree"; },
       "holds no analysis.zel, neither directly nor in a folder below it."},
      {"analysis further down",
       [](const auto& dir) { dir.WriteFile("batch/day1/run.d/analysis.zel", "x"); return dir / "batch"; },
       "holds no analysis.zel itself; "},
      {"missing path", [](const auto& dir) { return dir / "missing.d"; }, nullptr},
      // The file is there and may be read: what is wrong with it is the access layer's to say.
      {"unreadable content", [](const auto& dir) { dir.WriteFile("junk.d/analysis.zel", "not a container"); return dir / "junk.d"; },
       nullptr},
  };
  for (const SRefusal& refusal : cases) {
    SCOPED_TRACE(refusal.pszName);
    ZENIT::TEST::CTempDir dir;
    const std::string strPath = refusal.fnMake(dir);
    for (const std::vector<std::string>& vecArgs :
         std::vector<std::vector<std::string>>{{"info", strPath}, {"spectrum", strPath, "1"}}) {
      const std::string& strCommand = vecArgs.front();
      const SRun run = RunTool(vecArgs);
      SCOPED_TRACE(strCommand);
      EXPECT_EQ(run.nStatus, EXIT_CANNOT_OPEN);
      EXPECT_EQ(run.strErr.rfind(std::string("pelidor ") + strCommand + ": ", 0), 0u) << run.strErr;
      ASSERT_EQ(Lines(run.strErr), refusal.pszReason ? 2u : 1u) << run.strErr;
      if (refusal.pszReason == nullptr) continue;
      const std::string strSecond = run.strErr.substr(run.strErr.find('\n') + 1);
      EXPECT_EQ(strSecond.rfind(std::string("pelidor ") + strCommand + ": ", 0), 0u) << strSecond;
      EXPECT_NE(strSecond.find(refusal.pszReason), std::string::npos) << strSecond;
    }
  }
}

TEST(OpenRefusalTest, AnalysisFolderFoundBelowIsNamed) {
  ZENIT::TEST::CTempDir dir;
  dir.WriteFile("batch/day1/notes/readme.txt", "x");
  dir.WriteFile("batch/day1/run.d/analysis.zel", "x");
  const SRun run = RunTool({"info", dir / "batch"});
  // Named with the platform's separator, as every path the tool prints.
  const std::string strBelow = (std::filesystem::path("day1") / "run.d").make_preferred().string();
  EXPECT_NE(run.strErr.find(strBelow + " does, and may be the analysis meant."), std::string::npos) << run.strErr;
}

// Converting says it as the other commands do, under the input it concerns, and still converts
// the inputs that are analyses.
TEST(OpenRefusalTest, ConvertSaysWhatEachRefusedInputIs) {
  ZENIT::TEST::CTempDir dir;
  dir.WriteFile("batch/day1/run.d/analysis.zel", "x");
  const std::string strBatch = dir / "batch";
  const std::string strFile = dir.WriteFile("notes.txt", "x");
  const SRun run = RunTool({"convert", strBatch, strFile, "-o", dir / "out/"});
  EXPECT_EQ(run.nStatus, EXIT_CANNOT_OPEN);
  EXPECT_NE(run.strErr.find("pelidor convert: " + strBatch + ": The directory " + strBatch +
                            " holds no analysis.zel itself; "),
            std::string::npos)
      << run.strErr;
  EXPECT_NE(run.strErr.find("pelidor convert: " + strFile + ": " + strFile + " is a file, not an analysis directory"),
            std::string::npos)
      << run.strErr;
}

TEST(OpenRefusalTest, FileThatMayNotBeReadSaysSo) {
  ZENIT::TEST::CTempDir dir;
  const std::string strFile = dir.WriteFile("locked.d/analysis.zel", "x");
  std::filesystem::permissions(strFile, std::filesystem::perms::none);
  // Whoever may read any file anyway (root; Windows, whose read-only attribute still lets one
  // read) cannot see this refusal.
  if (std::ifstream(strFile).is_open()) GTEST_SKIP() << "this user may read a file without read permission (root?)";
  for (const char* strCommand : {"info", "verify"}) {
    const SRun run = RunTool({strCommand, dir / "locked.d"});
    EXPECT_EQ(run.nStatus, EXIT_CANNOT_OPEN) << strCommand;
    EXPECT_NE(run.strErr.find("analysis.zel cannot be read: "), std::string::npos) << run.strErr;
  }
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
