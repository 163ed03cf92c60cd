/*
 * Tests the file helpers: case-insensitive path comparison over single-byte letters, the
 * FileStatus record's text form and equality, status, kind and free-space queries on real files,
 * and the exception a missing directory raises. Tests that touch the disk use a fixture that makes
 * a fresh scratch directory under the system temp directory in SetUp and removes it in TearDown,
 * so no two tests share files. The pure tests use plain TEST and need no fixture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/PlatformFileException.h"
#include "ZODS-Core/ZODSHelper/FileHelper.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

namespace fs = std::filesystem;

// A scratch directory of this test, removed afterwards.
class FileHelperTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The steady-clock count and the test name go into the directory name so that two tests, or
    // two runs of one test, get different directories.
    m_dir = fs::temp_directory_path() /
            ("zodshelper-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string Write(const std::string& strName, size_t nSize) {
    const fs::path path = m_dir / strName;
    // The temporary stream is flushed and closed at the end of this full expression, so the file
    // already has its full size when the path is returned and used.
    std::ofstream(path, std::ios::binary) << std::string(nSize, 'x');
    return path.string();
  }

  fs::path m_dir;
};

TEST(PathCompare, LettersOfTheAnsiCodePageMatchTheirOtherCase) {
  struct SCase {
    const char* pszA;
    const char* pszB;
    bool bEqual;
  };
  // Each pair is checked in both orders below, so the comparison must be symmetric; the false
  // cases check that characters which are not letters are left as they are.
  const SCase arrCases[] = {
      {"C:\\Data\\Analysis.ZEL", "c:\\data\\analysis.zel", true},
      {"/tmp/\xC0\xC9\xDE.d", "/tmp/\xE0\xE9\xFE.d", true},  // accented capitals and thorn
      {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true},      // S and Z caron, OE, Y diaeresis
      {"a\xD7" "b", "a\xF7" "b", false},                            // multiplication and division signs
      {"a/b", "a\\b", false},                            // separators are not letters
      {"analysis.zel", "analysis.ze", false},
      {"[x]", "{x}", false},                              // 0x5B..0x5D are no letters
  };
  for (const SCase& c : arrCases) {
    EXPECT_EQ(EqualPathsNoCase(c.pszA, c.pszB), c.bEqual) << c.pszA << " / " << c.pszB;
    EXPECT_EQ(EqualPathsNoCase(c.pszB, c.pszA), c.bEqual) << c.pszB << " / " << c.pszA;
  }
}

TEST(FileStatus, TextFormShowsEveryFieldOrInvalid) {
  FileStatus status;
  // A default-constructed status is invalid, and then the text form is only the word, with none of
  // the fields.
  EXPECT_EQ(status.ToString(), "invalid");
  status.m_bValid = true;
  // The expected text shows the high time half before the low one, separated by a slash, and the
  // signed size printed as it is, negative included.
  status.m_nModTimeHigh = 30000000;
  status.m_nModTimeLow = 4000000000u;
  status.m_nSize = -5;
  status.m_bReadOnly = true;
  EXPECT_EQ(status.ToString(),
            "valid, mod-time: 30000000/4000000000, size: -5, read-only: true, hidden: false");
}

TEST(FileStatus, EqualOnlyWhenEveryFieldIs) {
  FileStatus base;
  base.m_bValid = true;
  base.m_nSize = 10;
  base.m_nModTimeLow = 1;
  base.m_nModTimeHigh = 2;
  EXPECT_TRUE(base == base);
  // Each captureless lambda changes exactly one field of a copy, so the loop proves that every
  // field, taken alone, takes part in both == and !=.
  void (*arrChanges[])(FileStatus&) = {
      [](FileStatus& s) { s.m_bValid = false; },     [](FileStatus& s) { s.m_bReadOnly = true; },
      [](FileStatus& s) { s.m_bHidden = true; },     [](FileStatus& s) { s.m_nSize = 11; },
      [](FileStatus& s) { s.m_nModTimeLow = 9; },    [](FileStatus& s) { s.m_nModTimeHigh = 9; },
  };
  for (auto pChange : arrChanges) {
    FileStatus other = base;
    EXPECT_TRUE(other == base);
    pChange(other);
    EXPECT_FALSE(other == base);
    EXPECT_TRUE(other != base);
  }
}

TEST_F(FileHelperTest, StatusOfAFileHasItsSizeAndTime) {
  const std::string strPath = Write("data.bin", 1234);
  const FileStatus status = GetFileStatus(strPath);
  EXPECT_TRUE(status.m_bValid);
  EXPECT_EQ(status.m_nSize, 1234);
  EXPECT_FALSE(status.m_bHidden);
  // The test relies on a real file's modification time being large enough that its high half is
  // nonzero.
  EXPECT_NE(status.m_nModTimeHigh, 0u);
  EXPECT_EQ(GetFileStatus(strPath), status);

  // Appending four bytes changes the size from 1234 to 1238, so the new status differs even if the
  // write does not change the stored time.
  std::ofstream(strPath, std::ios::app) << "more";
  EXPECT_NE(GetFileStatus(strPath), status);
}

TEST_F(FileHelperTest, StatusOfAMissingPathThrowsThePlatformFailure) {
  EXPECT_THROW(GetFileStatus((m_dir / "missing").string()), PLATFORM::CPlatformFileException);
}

TEST_F(FileHelperTest, FilesAndDirectoriesAreTold) {
  const std::string strFile = Write("f.txt", 1);
  const std::string strDir = m_dir.string();
  EXPECT_TRUE(IsFilePath(strFile));
  EXPECT_FALSE(IsFilePath(strDir));
  // A path that does not exist is neither a file nor a directory, and here no exception is
  // expected, unlike with GetFileStatus.
  EXPECT_FALSE(IsFilePath(strDir + "/missing"));

  EXPECT_TRUE(DirectoryExists(strDir));
  // A trailing separator of either kind is accepted, and the root alone counts as a directory.
  EXPECT_TRUE(DirectoryExists(strDir + "/"));
  EXPECT_TRUE(DirectoryExists(strDir + "\\"));
  EXPECT_TRUE(DirectoryExists("/"));
  EXPECT_FALSE(DirectoryExists(strFile));
  EXPECT_FALSE(DirectoryExists(strDir + "/missing"));
}

TEST_F(FileHelperTest, FreeSpaceIsThatOfThePathsDirectory) {
  // Free space is taken from the directory part of the path, so the file itself need not exist.
  const std::string strFile = (m_dir / "to-be-written.zel").string();  // need not exist
  EXPECT_GT(GetFreeSpaceForPath(strFile), 0u);
  EXPECT_TRUE(HasFreeSpaceForPath(strFile, 1));
  // A bare name has no directory part and is resolved against the current directory.
  EXPECT_GT(GetFreeSpaceForPath("relative-name.zel"), 0u);  // the current directory
}

TEST_F(FileHelperTest, FreeSpaceOfAMissingDirectoryFailsWithCode7) {
  // The trailing slash is kept because the expected message repeats the directory exactly as it is
  // built here.
  const std::string strDirectory = (m_dir / "missing").string() + "/";
  try {
    GetFreeSpaceForPath(strDirectory + "file.zel");
    FAIL() << "no exception";
  } catch (const CZrlSuppException& e) {
    EXPECT_EQ(e.GetLibraryErrorCode(), 7u);
    EXPECT_EQ(e.GetMessageText(), "Directory " + strDirectory + " does not exist");
    EXPECT_EQ(e.GetSourceFile(), "ZODS-Core\\ZODSHelper\\ZODS_FileHelper");
    // The source file name and line are compared verbatim with what the exception carries.
    EXPECT_EQ(e.GetLine(), 544);
  }
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
