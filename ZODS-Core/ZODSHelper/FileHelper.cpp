/*
 * Provides path and file helpers built on the platform file layer. Paths can be compared
 * case-insensitively byte by byte under Windows-1252 folding. A file's attributes can be captured
 * in a FileStatus, which is printed and compared field by field. The remaining helpers test for a
 * file or directory and ask how much disk space the directory of a path offers. Failures to read
 * file information or free space surface as exceptions; the existence checks return false instead.
 */
#include "ZODS-Core/ZODSHelper/FileHelper.h"

#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/PlatformFileException.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

// The source unit name and line constants are passed to CZrlSuppException as the place each error
// reports.
constexpr const char* SOURCE_UNIT = "ZODS-Core\\ZODSHelper\\ZODS_FileHelper";
constexpr int32_t LINE_DIRECTORY_MISSING = 544;
constexpr int32_t LINE_FREE_SPACE_FAILED = 553;

const char* BoolText(bool b) { return b ? "true" : "false"; }

// The directory part of a path, "." for a bare file name.
std::string DirectoryOf(const std::string& strPath) {
  const PLATFORM::SPathParts parts = PLATFORM::SplitPath(strPath);
  const std::string strDirectory = parts.strDrive + parts.strDir;
  // A bare name such as "data.bin" has no drive or directory part, so it gives ".".
  return strDirectory.empty() ? "." : strDirectory;
}

// The lower-case letter of a Windows-1252 byte; bytes that are no upper-case letter stay.
uint8_t FoldCase(uint8_t c) noexcept {
  // Letters A to Z and 0xC0 to 0xDE move up by 0x20: 'Q' (0x51) becomes 0x71 and 0xC9 becomes
  // 0xE9. 0xD7 is left out and stays as it is.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<uint8_t>(c + 0x20);
  // These four capitals lie outside the ranges above, so their lower-case partners are mapped one
  // by one.
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
  }
}

}  // namespace

bool EqualPathsNoCase(const std::string& a, const std::string& b) noexcept {
  // The comparison is byte for byte, with no separator normalisation: "a/b" and "a\\b" differ, and
  // paths of different byte length are never equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<uint8_t>(a[i])) != FoldCase(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

std::string FileStatus::ToString() const {
  if (!m_bValid) return "invalid";
  char szBuffer[160];
  // snprintf truncates anything beyond the 160-byte buffer instead of overrunning it.
  std::snprintf(szBuffer, sizeof szBuffer,
                "valid, mod-time: %lu/%lu, size: %ld, read-only: %s, hidden: %s",
                static_cast<unsigned long>(m_nModTimeHigh), static_cast<unsigned long>(m_nModTimeLow),
                static_cast<long>(m_nSize), BoolText(m_bReadOnly), BoolText(m_bHidden));
  return szBuffer;
}

bool FileStatus::operator==(const FileStatus& other) const noexcept {
  return this == &other ||
         (m_bValid == other.m_bValid && m_nSize == other.m_nSize &&
          m_nModTimeLow == other.m_nModTimeLow && m_nModTimeHigh == other.m_nModTimeHigh &&
          m_bReadOnly == other.m_bReadOnly && m_bHidden == other.m_bHidden);
}

FileStatus GetFileStatus(const std::string& strPath) {
  // A missing or unreadable file throws from GetFileInfoOrThrow rather than yielding an invalid
  // status.
  const PLATFORM::SFileInfo info = PLATFORM::GetFileInfoOrThrow(strPath);
  FileStatus status;
  status.m_bValid = true;
  status.m_bReadOnly = info.bReadOnly;
  status.m_bHidden = info.bHidden;
  status.m_nSize = static_cast<int32_t>(static_cast<uint32_t>(info.nSize));
  status.m_nModTimeLow = static_cast<uint32_t>(info.nLastWriteTime);
  // The 64-bit write time is split into two 32-bit halves, bits 0–31 in the low word and bits
  // 32–63 in the high word.
  status.m_nModTimeHigh = static_cast<uint32_t>(info.nLastWriteTime >> 32);
  return status;
}

bool IsFilePath(const std::string& strPath) {
  const auto info = PLATFORM::GetFileInfo(strPath);
  // Fails both for a path that cannot be read and for a directory.
  return info && !info->bIsDirectory;
}

bool DirectoryExists(const std::string& strPath) {
  std::string strDirectory = strPath;
  // One trailing separator goes, but a root ("/") stays what it is.
  if (strDirectory.size() > 1 && PLATFORM::IsPathSeparator(strDirectory.back()))
    strDirectory.pop_back();
  const auto info = PLATFORM::GetFileInfo(strDirectory);
  if (info && info->bIsDirectory) return true;
  // The fallback is checked on the unstripped path with a backslash added, so "C:" is tested as
  // "C:\".
  return PLATFORM::IsDriveRoot(strPath + "\\");
}

uint64_t GetFreeSpaceForPath(const std::string& strPath) {
  const std::string strDirectory = DirectoryOf(strPath);
  // The directory is checked first, so a missing directory reports ZRLERR_DIRECTORY_MISSING rather
  // than a free-space failure.
  if (!DirectoryExists(strDirectory))
    throw CZrlSuppException(ZRLERR_DIRECTORY_MISSING, strDirectory, SOURCE_UNIT,
                            LINE_DIRECTORY_MISSING);
  try {
    return PLATFORM::GetFreeDiskSpace(strDirectory);
  } catch (const PLATFORM::CPlatformFileException&) {
    // A platform failure is turned into ZRLERR_DISK_FREE for the same directory.
    throw CZrlSuppException(ZRLERR_DISK_FREE, strDirectory, SOURCE_UNIT, LINE_FREE_SPACE_FAILED);
  }
}

bool HasFreeSpaceForPath(const std::string& strPath, uint32_t nNeeded) {
  const uint64_t nFree = GetFreeSpaceForPath(strPath);
  // Any free space at or above 4 GiB covers every 32-bit need. Below that the low word is
  // compared: 1000 bytes free against 4096 needed gives false.
  return (nFree >> 32) != 0 || static_cast<uint32_t>(nFree) >= nNeeded;
}

}  // namespace ZENIT::ZRL::GENERIC
