/*
 * Gives case-insensitive path lookup on a case-sensitive POSIX file system, and builds file
 * status, directory creation, free space and directory listing on it. ResolvePath turns
 * backslashes into slashes. When the path does not exist as written, it walks the path component
 * by component and swaps each one for the directory entry that matches it without regard to ASCII
 * case. GetFileInfo, GetFileInfoOrThrow, GetFreeDiskSpace and ListDirectory resolve their argument
 * first. FromStat turns stat results into SFileInfo with a file time counted in 100 ns ticks from
 * 1601.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <memory>

#include "platform/FileSystem.h"
#include "platform/PlatformFileException.h"

namespace ZENIT::PLATFORM {

namespace {

// Seconds between 1601-01-01 and 1970-01-01, the two epochs of file times.
constexpr uint64_t kEpochDifferenceSeconds = 11644473600ULL;

// Turns every backslash into a slash so that Windows-style separators work here; slashes are left
// as they are.
std::string WithSlashes(const std::string& strPath) {
  std::string s = strPath;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool Exists(const std::string& strPath) {
  struct stat st {};
  // lstat, not stat: a symbolic link counts as existing even when its target is missing.
  return ::lstat(strPath.c_str(), &st) == 0;
}

// Folds only ASCII A-Z; any other byte, including each byte of a UTF-8 sequence, must match
// exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// The entry of the directory whose name matches without regard to case; prefers an exact match.
std::optional<std::string> FindEntryNoCase(const std::string& strDirectory, const std::string& strName) {
  // The root takes no extra slash, so the candidate is "/name" and not "//name".
  const std::string strCandidate = (strDirectory == "/" ? "/" : strDirectory + "/") + strName;
  // The exact hit needs no directory scan, and it picks the exact spelling when several entries
  // differ only in case.
  if (Exists(strCandidate)) return strName;
  // The deleter runs closedir on every return. An unreadable directory gives nullopt, the same as
  // no match.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(strDirectory.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  while (const dirent* pEntry = ::readdir(dir.get())) {
    // The first match in readdir order wins, and the file system decides that order.
    if (EqualNoCase(pEntry->d_name, strName)) return std::string(pEntry->d_name);
  }
  return std::nullopt;
}

// Trailing slashes are skipped first. "a/bc//" gives "bc" (nEnd stops at 4, and the last slash
// before it is at 1). A name with no slash comes back whole, and "/" gives an empty name.
std::string LastComponent(const std::string& strPath) {
  size_t nEnd = strPath.size();
  while (nEnd > 1 && strPath[nEnd - 1] == '/') --nEnd;
  const size_t nSlash = strPath.rfind('/', nEnd - 1);
  return strPath.substr(nSlash == std::string::npos ? 0 : nSlash + 1, nEnd - (nSlash == std::string::npos ? 0 : nSlash + 1));
}

SFileInfo FromStat(const struct stat& st, const std::string& strResolved) {
  SFileInfo info;
  info.bIsDirectory = S_ISDIR(st.st_mode);
  // Only the owner's write bit counts; group and other bits are not looked at.
  info.bReadOnly = (st.st_mode & S_IWUSR) == 0;
  const std::string strName = LastComponent(strResolved);
  // Dot files count as hidden. "." fails the length test and ".." is excluded by name.
  info.bHidden = strName.size() > 1 && strName[0] == '.' && strName != "..";
  info.nSize = static_cast<uint64_t>(st.st_size);
  // Shifts Unix seconds to the 1601 epoch before scaling. A modification time of 0 becomes
  // 11644473600 × 10^7 = 116444736000000000 ticks.
  const auto nSeconds = static_cast<uint64_t>(static_cast<int64_t>(st.st_mtim.tv_sec) + static_cast<int64_t>(kEpochDifferenceSeconds));
  // Nanoseconds are cut down to 100 ns ticks, not rounded: 999 ns adds 9.
  info.nLastWriteTime = nSeconds * 10000000ULL + static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
  return info;
}

}  // namespace

// Returns the path as it exists on disk, or nullopt when some component has no match in any case.
// "." and empty components are dropped. ".." is kept as written, not matched, and the components
// after it are looked up under the path built so far.
std::optional<std::string> ResolvePath(const std::string& strPath) {
  const std::string strSlashed = WithSlashes(strPath);
  if (strSlashed.empty()) return std::nullopt;
  // An exact hit comes back unchanged, keeping any "." or doubled slashes it holds.
  if (Exists(strSlashed)) return strSlashed;

  // Walk the components, matching each one without regard to letter case.
  std::string strResolved = strSlashed[0] == '/' ? "/" : ".";
  // A relative walk starts in "." but its result carries no "./" prefix, because the first
  // component replaces it.
  const bool bRelative = strSlashed[0] != '/';
  size_t nPos = 0;
  bool bFirst = true;
  // The <= lets the last component, which ends at the string's end, be read. For "a/b", nPos goes
  // 0, 2, 4 and the loop stops.
  while (nPos <= strSlashed.size()) {
    size_t nNext = strSlashed.find('/', nPos);
    if (nNext == std::string::npos) nNext = strSlashed.size();
    const std::string strComponent = strSlashed.substr(nPos, nNext - nPos);
    nPos = nNext + 1;
    // Leading, trailing and doubled slashes give empty components, and these add nothing.
    if (strComponent.empty() || strComponent == ".") continue;
    std::string strName = strComponent;
    if (strComponent != "..") {
      auto found = FindEntryNoCase(strResolved, strComponent);
      if (!found) return std::nullopt;
      strName = *found;
    }
    // Example: "Src/MAIN.c" on disk as "src/main.c" first stores "src", matched in ".", then
    // matches "MAIN.c" inside "src" and gives "src/main.c".
    if (bFirst && bRelative)
      strResolved = strName;
    else
      strResolved = (strResolved == "/" ? "/" : strResolved + "/") + strName;
    bFirst = false;
  }
  return strResolved;
}

// stat follows symbolic links, unlike the existence test, so a dangling link resolves but still
// gives nullopt here.
std::optional<SFileInfo> GetFileInfo(const std::string& strPath) {
  const auto resolved = ResolvePath(strPath);
  if (!resolved) return std::nullopt;
  struct stat st {};
  if (::stat(resolved->c_str(), &st) != 0) return std::nullopt;
  return FromStat(st, *resolved);
}

SFileInfo GetFileInfoOrThrow(const std::string& strPath) {
  const auto resolved = ResolvePath(strPath);
  // The walk yields no errno to report, so a failed resolve is reported as ENOENT. Both errors
  // name the path as the caller gave it.
  if (!resolved) throw CPlatformFileException(ENOENT, strPath, "Cannot get the status of");
  struct stat st {};
  if (::stat(resolved->c_str(), &st) != 0) throw CPlatformFileException(errno, strPath, "Cannot get the status of");
  return FromStat(st, *resolved);
}

// POSIX paths have no drive letters, so no path is a drive root.
bool IsDriveRoot(const std::string&) { return false; }

void CreateDirectories(const std::string& strPath) {
  const std::string strSlashed = WithSlashes(strPath);
  // nEnd starts at 1, so an absolute path never tries the empty prefix before its leading slash.
  // "/a/b" tries "/a" and then "/a/b".
  for (size_t nEnd = 1; nEnd <= strSlashed.size(); ++nEnd) {
    if (nEnd < strSlashed.size() && strSlashed[nEnd] != '/') continue;
    const std::string strPrefix = strSlashed.substr(0, nEnd);
    // The 0755 mode is narrowed by the umask. An existing entry of any kind is passed over here,
    // and the check after the loop demands a directory at the full path.
    if (::mkdir(strPrefix.c_str(), 0755) == 0 || errno == EEXIST) continue;
    // A component in another letter case may exist already; only a real failure counts.
    if (const auto info = GetFileInfo(strPrefix); info && info->bIsDirectory) continue;
    throw CPlatformFileException(errno, strPath, "Cannot create the directory");
  }
  const auto info = GetFileInfo(strSlashed);
  // ENOTDIR covers a full path that exists but is no directory, and one that cannot be found in
  // any case.
  if (!info || !info->bIsDirectory) throw CPlatformFileException(ENOTDIR, strPath, "Cannot create the directory");
}

uint64_t GetFreeDiskSpace(const std::string& strDirectory) {
  // An unresolved path is tried with slashes as given, so statvfs reports its own error for it.
  const std::string strResolved = ResolvePath(strDirectory).value_or(WithSlashes(strDirectory));
  struct statvfs vfs {};
  if (::statvfs(strResolved.c_str(), &vfs) != 0)
    throw CPlatformFileException(errno, strDirectory, "Cannot get the free space of");
  // The space unprivileged callers may use: 1000 available blocks × 4096 bytes = 4096000.
  return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

// Names come in readdir order, unsorted, without "." and "..".
std::vector<SDirEntry> ListDirectory(const std::string& strDirectory) {
  const std::string strResolved = ResolvePath(strDirectory).value_or(WithSlashes(strDirectory));
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(strResolved.c_str()), ::closedir);
  if (!dir) throw CPlatformFileException(errno, strDirectory, "Cannot list");
  std::vector<SDirEntry> entries;
  while (const dirent* pEntry = ::readdir(dir.get())) {
    const std::string strName = pEntry->d_name;
    if (strName == "." || strName == "..") continue;
    bool bIsDirectory = pEntry->d_type == DT_DIR;
    bool bIsLink = pEntry->d_type == DT_LNK;
    // d_type is trusted when the file system fills it. Unknown types and links get stat for the
    // directory flag and lstat for the link flag, so a link to a directory is both.
    if (pEntry->d_type == DT_UNKNOWN || bIsLink) {
      const std::string strEntryPath = strResolved + "/" + strName;
      struct stat st {};
      bIsDirectory = ::stat(strEntryPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      bIsLink = ::lstat(strEntryPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    entries.push_back({strName, bIsDirectory, bIsLink});
  }
  return entries;
}

}  // namespace ZENIT::PLATFORM
