#pragma once
// File system queries. Paths may use "\" or "/" as separators; a path whose exact spelling does
// not exist is resolved by matching each component without regard to letter case, as on the
// case-insensitive file system the stored paths come from.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZENIT::PLATFORM {

struct SFileInfo {
  bool bIsDirectory = false;
  bool bReadOnly = false;
  bool bHidden = false;  // a name starting with '.' on POSIX, the attribute on Windows
  uint64_t nSize = 0;
  // Last write time as a Windows file time: 100 ns intervals since 1601-01-01 UTC.
  uint64_t nLastWriteTime = 0;
};

struct SDirEntry {
  std::string strName;
  bool bIsDirectory = false;  // a directory, or a link to one
  bool bIsLink = false;       // a symbolic link or another reparse point
};

// The existing path that strPath names, with "/" separators on POSIX; nullopt when none does.
std::optional<std::string> ResolvePath(const std::string& strPath);

// Status of a file or directory; nullopt when it does not exist.
std::optional<SFileInfo> GetFileInfo(const std::string& strPath);

// As GetFileInfo, but a missing or unreadable path throws CPlatformFileException.
SFileInfo GetFileInfoOrThrow(const std::string& strPath);

// Creates the directory and every missing parent; an existing directory is fine. Throws
// CPlatformFileException when a component cannot be made or exists as a file.
void CreateDirectories(const std::string& strPath);

// Whether the path is a drive root ("C:" style names exist only on Windows).
bool IsDriveRoot(const std::string& strPath);

// Free bytes available to the caller on the volume holding the directory; throws
// CPlatformFileException when the query fails.
uint64_t GetFreeDiskSpace(const std::string& strDirectory);

// Entries of a directory except "." and "..", in no particular order; throws
// CPlatformFileException when the directory cannot be read.
std::vector<SDirEntry> ListDirectory(const std::string& strDirectory);

// Splits a path as the platform's path splitter does: drive ("C:" or empty), directory (up to and
// including the last separator), file name and extension (from the last '.' of the last component).
struct SPathParts {
  std::string strDrive, strDir, strName, strExt;
};
SPathParts SplitPath(const std::string& strPath);

bool IsPathSeparator(char c) noexcept;

}  // namespace ZENIT::PLATFORM
