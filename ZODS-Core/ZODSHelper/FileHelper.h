#pragma once
// File queries of the data storage: status snapshots for change detection, existence checks and
// the free space of a disk before writing.

#include <cstdint>
#include <string>

namespace ZENIT::ZRL::GENERIC {

// A snapshot of a file's status. A default status is invalid; two statuses are equal when all
// fields are. The size is the low 32 bits of the file size, read as signed (-1: unknown), and
// the modification time a Windows file time (100 ns since 1601) split into halves.
struct FileStatus {
  bool m_bValid = false;
  bool m_bReadOnly = false;
  bool m_bHidden = false;
  int32_t m_nSize = -1;
  uint32_t m_nModTimeLow = 0;
  uint32_t m_nModTimeHigh = 0;

  // "valid, mod-time: <high>/<low>, size: <size>, read-only: <bool>, hidden: <bool>" or
  // "invalid".
  std::string ToString() const;

  bool operator==(const FileStatus& other) const noexcept;
  bool operator!=(const FileStatus& other) const noexcept { return !(*this == other); }
};

// The status of a file or directory; a path that cannot be read throws
// ZENIT::PLATFORM::CPlatformFileException with the operating-system error.
FileStatus GetFileStatus(const std::string& strPath);

// Whether the path names something whose status can be read and that is not a directory.
bool IsFilePath(const std::string& strPath);

// Whether the path (one trailing separator allowed) names a directory or a drive root.
bool DirectoryExists(const std::string& strPath);

// Whether two paths are the same without regard to letter case, as the file system of the stored
// paths compares them: ASCII letters and the letters of the ANSI code page (Windows-1252) match
// their other case; every other byte must be equal.
bool EqualPathsNoCase(const std::string& a, const std::string& b) noexcept;

// Bytes free for the caller on the disk holding the directory part of the path ("." when the
// path has none). Code 7 when that directory does not exist, 49 when the query fails.
uint64_t GetFreeSpaceForPath(const std::string& strPath);

// Whether the disk holding the directory part of the path has nNeeded bytes free.
bool HasFreeSpaceForPath(const std::string& strPath, uint32_t nNeeded);

}  // namespace ZENIT::ZRL::GENERIC
