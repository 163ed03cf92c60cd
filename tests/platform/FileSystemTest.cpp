/*
 * Exercises the platform file-system layer on real files in a scratch directory: case-insensitive
 * path resolution, file status and attributes, directory listing, free space, path splitting,
 * drive-root detection, names in the ANSI code page and recursive directory creation. Expected
 * values that differ between POSIX and Windows come from kWindowsHost, so one table serves both
 * hosts. Failures are expected as CPlatformFileException.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/FileSystem.h"
#include "platform/PlatformFile.h"
#include "platform/PlatformFileException.h"
#include "HostConventions.h"
#include "TempDir.h"

using namespace ZENIT::PLATFORM;
using ZENIT::TEST::CTempDir;
using ZENIT::TEST::kWindowsHost;

TEST(FileSystem, ResolvesEachComponentWithoutRegardToCase) {
  CTempDir dir;
  dir.WriteFile("Run1.d/Analysis.Zel", "x");
  const std::string root = dir.Path().string();
  // Upper case, backslashes, a doubled separator and a '.' component must all reach the same file;
  // a near miss in one component and the empty path find nothing.
  struct Case { std::string asked; bool found; } cases[] = {
      {root + "/Run1.d/Analysis.Zel", true},
      {root + "/RUN1.D/ANALYSIS.ZEL", true},
      {root + "\\run1.d\\analysis.zel", true},
      {root + "/run1.d//./analysis.zel", true},
      {root + "/run1.d/analysis.zell", false},
      {root + "/run2.d/analysis.zel", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const auto resolved = ResolvePath(c.asked);
    EXPECT_EQ(resolved.has_value(), c.found) << c.asked;
    if (c.found) {
      // equivalent compares the files themselves, so this holds whichever spelling comes back.
      EXPECT_TRUE(std::filesystem::equivalent(*resolved, root + "/Run1.d/Analysis.Zel")) << c.asked;
      // POSIX must answer with the spelling on disk, the only one its file system opens; Windows
      // opens any spelling and keeps the caller's.
      if (!kWindowsHost) {
        EXPECT_EQ(*resolved, root + "/Run1.d/Analysis.Zel") << c.asked;
      }
    }
  }
}

TEST(FileSystem, StatusOfFileAndDirectory) {
  CTempDir dir;
  const auto path = dir.WriteFile("f.txt", "12345");
  const auto file = GetFileInfo(path);
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->bIsDirectory);
  EXPECT_EQ(file->nSize, 5u);
  EXPECT_FALSE(file->bHidden);
  // A file time is 100 ns ticks since 1601: anything written now lies well past 2020.
  EXPECT_GT(file->nLastWriteTime, 132223104000000000ULL);

  const auto folder = GetFileInfo(dir.Path().string());
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->bIsDirectory);

  // Removing owner write is what must be reported as read-only; the CTempDir destructor adds it
  // back so the directory can still be removed.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  EXPECT_TRUE(GetFileInfo(path)->bReadOnly);
  EXPECT_TRUE(GetFileInfo(ZENIT::TEST::WriteHiddenFile(dir, ".hidden"))->bHidden);
}

TEST(FileSystem, MissingPathHasNoStatusAndThrowsWhenAsked) {
  CTempDir dir;
  // dir / "nope" is a plain string path; the query answers an empty result, while the OrThrow form
  // throws for the same path.
  EXPECT_FALSE(GetFileInfo(dir / "nope"));
  EXPECT_THROW(GetFileInfoOrThrow(dir / "nope"), CPlatformFileException);
}

TEST(FileSystem, ListsEntriesWithTheirKind) {
  CTempDir dir;
  dir.WriteFile("a.txt", "");
  dir.WriteFile("sub/b.txt", "");
  auto entries = ListDirectory(dir.Path().string());
  // The listing order is not relied on, so entries are sorted by name; only direct children
  // appear, "sub" but not "sub/b.txt".
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.strName < b.strName; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].strName, "a.txt");
  EXPECT_FALSE(entries[0].bIsDirectory);
  EXPECT_EQ(entries[1].strName, "sub");
  EXPECT_TRUE(entries[1].bIsDirectory);
  EXPECT_THROW(ListDirectory(dir / "missing"), CPlatformFileException);
}

TEST(FileSystem, FreeSpaceOfExistingAndMissingDirectory) {
  CTempDir dir;
  // Neither the path nor its parent exists, and that must throw rather than report zero free
  // space.
  EXPECT_GT(GetFreeDiskSpace(dir.Path().string()), 0u);
  EXPECT_THROW(GetFreeDiskSpace(dir / "missing/deeper"), CPlatformFileException);
}

TEST(FileSystem, SplitsPathsAsThePathSplitterDoes) {
  // The directory part keeps its trailing separator, the extension keeps its dot and comes only
  // from the last component ("a.b/c" has none), and a UNC prefix stays in the directory with an
  // empty drive.
  struct Case { const char* path; const char* drive; const char* dir; const char* name; const char* ext; } cases[] = {
      {"C:\\data\\run.d\\analysis.zel", "C:", "\\data\\run.d\\", "analysis", ".zel"},
      {"/data/run.d", "", "/data/", "run", ".d"},
      {"run", "", "", "run", ""},
      {"dir/", "", "dir/", "", ""},
      {"a.b/c", "", "a.b/", "c", ""},
      {"\\\\server\\share\\x.y", "", "\\\\server\\share\\", "x", ".y"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto parts = SplitPath(c.path);
    EXPECT_EQ(parts.strDrive, c.drive) << c.path;
    EXPECT_EQ(parts.strDir, c.dir) << c.path;
    EXPECT_EQ(parts.strName, c.name) << c.path;
    EXPECT_EQ(parts.strExt, c.ext) << c.path;
  }
}

TEST(FileSystem, OnlyAnExistingDriveLetterWithItsColonIsADriveRoot) {
  // Drive letters exist on Windows hosts only; there C: is always there.
  struct Case { const char* path; bool root; } cases[] = {
      {"C:", kWindowsHost},  {"C:\\", kWindowsHost}, {"c:/", kWindowsHost}, {"C:\\Windows", false},
      {"C", false},          {"/", false},           {"", false},           {"1:", false},
  };
  // "C:\\Windows" lies below a root and "1:" is no letter, so both are false on every host.
  for (const auto& c : cases) EXPECT_EQ(IsDriveRoot(c.path), c.root) << c.path;
}

TEST(FileSystem, NamesInTheCodePageRoundTripThroughTheFileSystem) {
  CTempDir dir;
  // The names the layers above pass are in the ANSI code page: micro sign, e acute, euro sign.
  const std::string strName = "\xB5Scan \xE9t\xE9 \x80.zel";
  {
    // The inner scope closes the writer before the listing, the status query and the reopen below.
    CPlatformFile file(dir / strName, CPlatformFile::EMode::Create);
    file.Write("abc", 3);
  }
  const auto entries = ListDirectory(dir.Path().string());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].strName, strName);
  const auto info = GetFileInfo(dir / strName);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->nSize, 3u);
  // Only the ASCII letters are upper-cased here; resolution must still find the file whose name
  // holds these code-page bytes.
  EXPECT_TRUE(ResolvePath(dir / "\xB5SCAN \xE9T\xE9 \x80.ZEL"));
  CPlatformFile reader(dir / strName, CPlatformFile::EMode::ReadShared);
  char buf[3];
  EXPECT_EQ(reader.ReadAt(0, buf, 3), 3u);
}

TEST(FileSystem, CreatesMissingParentsAndAcceptsExistingDirectories) {
  CTempDir dir;
  // The same mixed-separator string is created and then queried, so both calls must read it alike.
  const std::string strDeep = dir.Path().string() + "/a/b\\c";
  CreateDirectories(strDeep);
  ASSERT_TRUE(GetFileInfo(strDeep));
  EXPECT_TRUE(GetFileInfo(strDeep)->bIsDirectory);
  CreateDirectories(strDeep);  // already there
  CreateDirectories(dir.Path().string() + "/A/B");  // the same directories in other letters on Windows
  const std::string strFile = dir.WriteFile("f.txt", "x");
  // A regular file in the way, as the target or as a parent, must throw instead of counting as an
  // existing directory.
  EXPECT_THROW(CreateDirectories(strFile), CPlatformFileException);
  EXPECT_THROW(CreateDirectories(strFile + "/sub"), CPlatformFileException);
}
