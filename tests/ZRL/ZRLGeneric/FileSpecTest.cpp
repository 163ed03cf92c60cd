/*
 * Checks that CFileSpec splits a path into drive, directory, name and extension, that these parts
 * join back into the input, and how its static wildcard matcher treats '*' and '?'.
 */
#include <gtest/gtest.h>

#include <string>

#include "ZRL/ZRLGeneric/FileSpec.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

// The extension starts at the last dot, so "archive.tar.gz" keeps ".tar" in the name. A leading
// double backslash with a server counts as the drive, and each row's parts joined in order give
// back the path.
TEST(FileSpec, SplitsIntoPartsThatJoinBack) {
  const struct {
    const char* pszPath;
    const char *pszDrive, *pszDirectory, *pszName, *pszExtension;
  } arrCases[] = {
      {"C:\\data\\run.d\\analysis.zel", "C:", "\\data\\run.d\\", "analysis", ".zel"},
      {"/data/run.d/analysis.zel", "", "/data/run.d/", "analysis", ".zel"},
      {"analysis", "", "", "analysis", ""},
      {"dir/archive.tar.gz", "", "dir/", "archive.tar", ".gz"},
      {"\\\\server\\share\\dir\\file.txt", "\\\\server", "\\share\\dir\\", "file", ".txt"},
      {"\\\\server", "\\\\", "", "server", ""},  // no share: the server is the last component
      {"\\\\server\\", "\\\\server", "\\", "", ""},
      {"C:", "C:", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : arrCases) {
    const CFileSpec fileSpec(c.pszPath);
    EXPECT_EQ(fileSpec.GetDrive(), c.pszDrive) << c.pszPath;
    EXPECT_EQ(fileSpec.GetDirectory(), c.pszDirectory) << c.pszPath;
    EXPECT_EQ(fileSpec.GetName(), c.pszName) << c.pszPath;
    EXPECT_EQ(fileSpec.GetExtension(), c.pszExtension) << c.pszPath;
    EXPECT_EQ(fileSpec.GetFullPath(), c.pszPath);
    EXPECT_EQ(fileSpec.GetNameWithExtension(), std::string(c.pszName) + c.pszExtension);
  }
}

// '*' matches any run of characters including none, and '?' matches exactly one. A backslash in
// the pattern is matched literally, not used as an escape, so "a\*b" does not match "a*b". "*abd"
// must retry after the false start at "abc".
TEST(FileSpec, WildcardsMatchRunsAndSingleCharacters) {
  const struct {
    const char *pszText, *pszPattern;
    bool bMatch;
  } arrCases[] = {
      {"C:", "?:", true},       {"CD:", "?:", false},      {":", "?:", false},
      {"\\\\srv", "\\\\*", true}, {"\\\\", "\\\\*", true},  {"\\srv", "\\\\*", false},
      {"", "", true},           {"x", "", false},          {"", "*", true},
      {"abcabd", "*abd", true}, {"abcabc", "*abd", false}, {"a*b", "a\\*b", false},
      {"axxbyyc", "a*b*c", true}, {"axxbyy", "a*b*c", false}, {"*", "*", true},
  };
  for (const auto& c : arrCases)
    EXPECT_EQ(CFileSpec::MatchesWildcard(c.pszText, c.pszPattern), c.bMatch)
        << c.pszText << " ~ " << c.pszPattern;
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
