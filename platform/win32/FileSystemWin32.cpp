#include <windows.h>

#include "platform/FileSystem.h"
#include "platform/PlatformFileException.h"
#include "platform/win32/WideText.h"

namespace ZENIT::PLATFORM {

namespace {

bool Exists(const std::wstring& strWide) { return ::GetFileAttributesW(strWide.c_str()) != INVALID_FILE_ATTRIBUTES; }

uint64_t FileTimeValue(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

SFileInfo FromAttributeData(DWORD nAttributes, DWORD nSizeHigh, DWORD nSizeLow, const FILETIME& lastWrite) {
  SFileInfo info;
  info.bIsDirectory = (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.bReadOnly = (nAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.bHidden = (nAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  info.nSize = info.bIsDirectory ? 0 : (static_cast<uint64_t>(nSizeHigh) << 32) | nSizeLow;
  info.nLastWriteTime = FileTimeValue(lastWrite);
  return info;
}

// A directory search, closed when it goes out of scope.
class CFindHandle {
public:
  CFindHandle(const std::wstring& strPattern, WIN32_FIND_DATAW& data)
      : m_hFind(::FindFirstFileW(strPattern.c_str(), &data)) {}
  ~CFindHandle() {
    if (IsValid()) ::FindClose(m_hFind);
  }
  CFindHandle(const CFindHandle&) = delete;
  CFindHandle& operator=(const CFindHandle&) = delete;

  bool IsValid() const { return m_hFind != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW& data) { return ::FindNextFileW(m_hFind, &data) != 0; }

private:
  HANDLE m_hFind;
};

// The status is the directory listing's entry, as a file dialog shows it. For a file another
// process is still writing, NTFS may update that entry only when the writer closes the file;
// the length of an open CPlatformFile is always current. Names the listing cannot be asked for
// (drive roots, a trailing separator) take the attribute query instead. Returns the OS error
// code on failure.
DWORD QueryInfo(const std::string& strPath, SFileInfo& info) {
  const std::wstring strWide = ToWidePath(strPath);
  // Wildcards would make the listing answer for some other name.
  if (strWide.empty() || strWide.find_first_of(L"*?") != std::wstring::npos) return ERROR_INVALID_NAME;
  if (strWide.back() != L'\\' && strWide.back() != L':') {
    WIN32_FIND_DATAW data{};
    const CFindHandle find(strWide, data);
    if (!find.IsValid()) return ::GetLastError();
    info = FromAttributeData(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
    return ERROR_SUCCESS;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(strWide.c_str(), GetFileExInfoStandard, &data)) return ::GetLastError();
  info = FromAttributeData(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
  return ERROR_SUCCESS;
}

}  // namespace

std::optional<std::string> ResolvePath(const std::string& strPath) {
  // The file system ignores letter case itself: the path only needs its separators made native.
  if (strPath.empty()) return std::nullopt;
  std::string strNative = WithBackslashes(strPath);
  if (!Exists(ToWide(strNative))) return std::nullopt;
  return strNative;
}

std::optional<SFileInfo> GetFileInfo(const std::string& strPath) {
  SFileInfo info;
  if (QueryInfo(strPath, info) != ERROR_SUCCESS) return std::nullopt;
  return info;
}

SFileInfo GetFileInfoOrThrow(const std::string& strPath) {
  SFileInfo info;
  const DWORD nError = QueryInfo(strPath, info);
  if (nError != ERROR_SUCCESS) throw CPlatformFileException(static_cast<int>(nError), strPath, "Cannot get the status of");
  return info;
}

void CreateDirectories(const std::string& strPath) {
  const std::wstring strWide = ToWidePath(strPath);
  for (size_t nEnd = 1; nEnd <= strWide.size(); ++nEnd) {
    if (nEnd < strWide.size() && strWide[nEnd] != L'\\' && strWide[nEnd] != L'/') continue;
    const std::wstring strPrefix = strWide.substr(0, nEnd);
    if (strPrefix.back() == L':' || ::CreateDirectoryW(strPrefix.c_str(), nullptr)) continue;
    const DWORD nError = ::GetLastError();
    const DWORD nAttributes = ::GetFileAttributesW(strPrefix.c_str());
    if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    // The server and share of a network path cannot be made, only entered.
    if (strPrefix.size() > 2 && strPrefix[0] == L'\\' && strPrefix[1] == L'\\' && nError == ERROR_BAD_NETPATH) continue;
    throw CPlatformFileException(static_cast<int>(nError), strPath, "Cannot create the directory");
  }
  const DWORD nAttributes = ::GetFileAttributesW(strWide.c_str());
  if (nAttributes == INVALID_FILE_ATTRIBUTES || !(nAttributes & FILE_ATTRIBUTE_DIRECTORY))
    throw CPlatformFileException(ERROR_DIRECTORY, strPath, "Cannot create the directory");
}

bool IsDriveRoot(const std::string& strPath) {
  const bool bDriveLetter = (strPath.size() == 2 || (strPath.size() == 3 && IsPathSeparator(strPath[2]))) &&
                            strPath[1] == ':' && ((strPath[0] >= 'A' && strPath[0] <= 'Z') || (strPath[0] >= 'a' && strPath[0] <= 'z'));
  if (!bDriveLetter) return false;
  const wchar_t root[] = {static_cast<wchar_t>(strPath[0]), L':', L'\\', L'\0'};
  const UINT nType = ::GetDriveTypeW(root);
  return nType != DRIVE_NO_ROOT_DIR && nType != DRIVE_UNKNOWN;
}

uint64_t GetFreeDiskSpace(const std::string& strDirectory) {
  const std::wstring strWide = ToWidePath(strDirectory);
  // The volume query walks up to an existing parent on some systems; a missing directory is an
  // error here everywhere.
  const DWORD nAttributes = ::GetFileAttributesW(strWide.c_str());
  if (nAttributes == INVALID_FILE_ATTRIBUTES)
    throw CPlatformFileException(static_cast<int>(::GetLastError()), strDirectory, "Cannot get the free space of");
  if ((nAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    throw CPlatformFileException(ERROR_DIRECTORY, strDirectory, "Cannot get the free space of");
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(strWide.c_str(), &available, nullptr, nullptr))
    throw CPlatformFileException(static_cast<int>(::GetLastError()), strDirectory, "Cannot get the free space of");
  return available.QuadPart;
}

std::vector<SDirEntry> ListDirectory(const std::string& strDirectory) {
  std::wstring strPattern = ToWidePath(strDirectory);
  if (!strPattern.empty() && strPattern.back() != L'\\' && strPattern.back() != L':') strPattern += L'\\';
  strPattern += L'*';
  std::vector<SDirEntry> entries;
  WIN32_FIND_DATAW data{};
  CFindHandle find(strPattern, data);
  if (!find.IsValid()) {
    const DWORD nError = ::GetLastError();
    // An empty drive root has not even "." and "..": nothing found in a directory that exists.
    const DWORD nAttributes = ::GetFileAttributesW(ToWidePath(strDirectory).c_str());
    if (nError == ERROR_FILE_NOT_FOUND && nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return entries;
    throw CPlatformFileException(static_cast<int>(nError), strDirectory, "Cannot list");
  }
  do {
    const std::wstring_view name(data.cFileName);
    if (name == L"." || name == L"..") continue;
    entries.push_back({FromWide(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (find.Next(data));
  const DWORD nError = ::GetLastError();
  if (nError != ERROR_NO_MORE_FILES) throw CPlatformFileException(static_cast<int>(nError), strDirectory, "Cannot list");
  return entries;
}

}  // namespace ZENIT::PLATFORM
