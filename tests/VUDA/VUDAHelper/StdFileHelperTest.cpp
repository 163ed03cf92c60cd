#include "VUDA/VUDAHelper/StdFileHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/TempDir.h"

namespace ZENIT::VUDA {
namespace {

namespace fs = std::filesystem;

// Symbolic links need rights or runtime support that a Windows host may lack; the tests that
// need them are skipped there.
bool g_bLinksUnsupported = false;
void MakeLink(const fs::path& target, const fs::path& link) {
  std::error_code ec;
  if (fs::is_directory(target))
    fs::create_directory_symlink(target, link, ec);
  else
    fs::create_symlink(target, link, ec);
  g_bLinksUnsupported = g_bLinksUnsupported || ec;
}
#define SKIP_WITHOUT_LINKS() \
  if (g_bLinksUnsupported) GTEST_SKIP() << "symbolic links cannot be made here"
using TEST::CTempDir;

std::string Tail(const std::optional<std::string>& found, const CTempDir& dir) {
  if (!found) return "<none>";
  return fs::path(*found).lexically_relative(dir.Path()).generic_string();
}

struct SSearchCase {
  const char* pszName;
  std::vector<std::string> vecFiles;  // relative paths; a trailing "/" makes a directory
  const char* pszWanted;
  const char* pszExpected;  // relative path of the first match, "<none>" for no match
};

class StdFileHelperSearch : public testing::TestWithParam<SSearchCase> {};

TEST_P(StdFileHelperSearch, FindsTheFirstMatchDepthFirstWithoutRegardToCase) {
  const SSearchCase& c = GetParam();
  CTempDir dir;
  for (const std::string& strFile : c.vecFiles) {
    if (strFile.back() == '/')
      fs::create_directories(dir.Path() / strFile);
    else
      dir.WriteFile(strFile, "x");
  }
  EXPECT_EQ(Tail(CStdFileHelper::FindFileRecursive(dir.Path().string(), c.pszWanted), dir), c.pszExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, StdFileHelperSearch,
    testing::Values(
        SSearchCase{"DirectlyInside", {"analysis.zel"}, "ANALYSIS.ZEL", "analysis.zel"},
        SSearchCase{"MixedCaseTwoLevelsDown", {"Run 7.d/acq/Analysis.Zel"}, "ANALYSIS.ZEL", "Run 7.d/acq/Analysis.Zel"},
        SSearchCase{"UpperCaseOnDisk", {"ANALYSIS.ZEL"}, "analysis.zel", "ANALYSIS.ZEL"},
        SSearchCase{"SimilarNamesDoNotMatch", {"analysis.zel.bak", "analysis.ze", "xanalysis.zel"}, "ANALYSIS.ZEL", "<none>"},
        SSearchCase{"DirectoryOfThatNameIsNoMatch", {"analysis.zel/", "analysis.zel/other"}, "ANALYSIS.ZEL", "<none>"},
        SSearchCase{"DirectoryOfThatNameIsSearched", {"analysis.zel/FID"}, "FID", "analysis.zel/FID"},
        // Entries in upper-case name order, each subdirectory entered where it stands:
        // "A" < "b" < "FID" < "z", so the file two levels into "a" comes first.
        SSearchCase{"SubdirectoryBeforeLaterFile", {"z/FID", "FID", "b/FID", "a/x/fid"}, "FID", "a/x/fid"},
        SSearchCase{"FileBeforeLaterSubdirectory", {"zz/FID", "FID"}, "FID", "FID"},
        SSearchCase{"EmptyTree", {"empty/", "deeper/still/"}, "FID", "<none>"}),
    [](const testing::TestParamInfo<SSearchCase>& info) { return std::string(info.param.pszName); });

TEST(StdFileHelper, ResolvesADirectoryPathSpelledInAnotherCase) {
  CTempDir dir;
  dir.WriteFile("Data/Run1/analysis.zel", "x");
  const std::string strMisspelled = (dir.Path() / "DATA" / "run1").string();
  const auto found = CStdFileHelper::FindFileRecursive(strMisspelled, "ANALYSIS.ZEL");
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(fs::exists(*found)) << *found;
}

TEST(StdFileHelper, MissingDirectoryThrows) {
  CTempDir dir;
  EXPECT_THROW(CStdFileHelper::FindFileRecursive((dir.Path() / "missing").string(), "FID"), std::exception);
}

TEST(StdFileHelper, PathOfAFileInsteadOfADirectoryThrows) {
  CTempDir dir;
  const std::string strFile = dir.WriteFile("FID", "x");
  EXPECT_THROW(CStdFileHelper::FindFileRecursive(strFile, "FID"), std::exception);
}

// Two links back to the root on every level: following them would revisit the tree without end
// (and exponentially often with a depth bound alone).
TEST(StdFileHelper, DoesNotFollowDirectoryLinksSoALoopingTreeEnds) {
  CTempDir dir;
  fs::create_directories(dir.Path() / "a" / "b");
  MakeLink(dir.Path(), dir.Path() / "loop1");
  MakeLink(dir.Path(), dir.Path() / "loop2");
  MakeLink(dir.Path(), dir.Path() / "a" / "up1");
  MakeLink(dir.Path() / "a", dir.Path() / "a" / "b" / "up2");
  SKIP_WITHOUT_LINKS();
  EXPECT_FALSE(CStdFileHelper::FindFileRecursive(dir.Path().string(), "FID").has_value());

  // A file reached only through a link stays unseen; one in the tree itself is found.
  CTempDir other;
  other.WriteFile("FID", "x");
  MakeLink(other.Path(), dir.Path() / "linked");
  SKIP_WITHOUT_LINKS();
  EXPECT_FALSE(CStdFileHelper::FindFileRecursive(dir.Path().string(), "FID").has_value());
  dir.WriteFile("a/b/FID", "x");
  EXPECT_EQ(Tail(CStdFileHelper::FindFileRecursive(dir.Path().string(), "FID"), dir), "a/b/FID");
}

TEST(StdFileHelper, ALinkGivenAsTheStartIsSearched) {
  CTempDir dir;
  dir.WriteFile("real/sub/ANALYSIS.ZEL", "x");
  MakeLink(dir.Path() / "real", dir.Path() / "start");
  SKIP_WITHOUT_LINKS();
  EXPECT_TRUE(CStdFileHelper::FindFileRecursive((dir.Path() / "start").string(), "analysis.zel").has_value());
}

TEST(StdFileHelper, AFileLinkCountsAsAFile) {
  CTempDir dir;
  const std::string strTarget = dir.WriteFile("elsewhere/data.bin", "x");
  fs::create_directories(dir.Path() / "run");
  MakeLink(strTarget, dir.Path() / "run" / "analysis.zel");
  SKIP_WITHOUT_LINKS();
  EXPECT_EQ(Tail(CStdFileHelper::FindFileRecursive((dir.Path() / "run").string(), "ANALYSIS.ZEL"), dir),
            "run/analysis.zel");
}

TEST(StdFileHelper, SearchesATreeDeeperThanARecursionWouldLike) {
  CTempDir dir;
  std::string strRelative;
  for (int i = 0; i < 300; ++i) strRelative += "d/";
  dir.WriteFile(strRelative + "fid", "x");
  EXPECT_EQ(Tail(CStdFileHelper::FindFileRecursive(dir.Path().string(), "FID"), dir), strRelative + "fid");
}

}  // namespace
}  // namespace ZENIT::VUDA
