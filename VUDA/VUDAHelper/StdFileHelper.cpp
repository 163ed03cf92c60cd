#include "VUDA/VUDAHelper/StdFileHelper.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace ZENIT::VUDA {

namespace {

struct SEntry {
  std::string strUpper;
  std::string strName;
  bool bIsDirectory = false;
};

// A directory being searched: its entries in search order and the next one to look at.
struct SLevel {
  std::string strPath;
  std::vector<SEntry> vecEntries;
  size_t nNext = 0;
};

std::string JoinPath(const std::string& strDirectory, const std::string& strName) {
  if (!strDirectory.empty() && PLATFORM::IsPathSeparator(strDirectory.back())) return strDirectory + strName;
  return strDirectory + "/" + strName;
}

SLevel ListLevel(std::string strPath) {
  SLevel level;
  for (PLATFORM::SDirEntry& entry : PLATFORM::ListDirectory(strPath)) {
    // Links to directories are passed over: following them could revisit a directory forever.
    if (entry.bIsDirectory && entry.bIsLink) continue;
    level.vecEntries.push_back({CStdFileHelper::ToUpper(entry.strName), std::move(entry.strName), entry.bIsDirectory});
  }
  // Listing order differs between file systems; upper-case name order makes the search, and so
  // which failure or match it meets first, the same everywhere.
  std::sort(level.vecEntries.begin(), level.vecEntries.end(), [](const SEntry& a, const SEntry& b) {
    return a.strUpper != b.strUpper ? a.strUpper < b.strUpper : a.strName < b.strName;
  });
  level.strPath = std::move(strPath);
  return level;
}

}  // namespace

std::string CStdFileHelper::ToUpper(std::string str) {
  for (char& c : str)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return str;
}

std::optional<std::string> CStdFileHelper::FindFileRecursive(const std::string& strDirectory,
                                                             const std::string& strFileName) {
  const std::string strWanted = ToUpper(strFileName);
  // Resolved once, so that every deeper path is spelled as it exists and needs no case search.
  std::vector<SLevel> vecStack;
  vecStack.push_back(ListLevel(PLATFORM::ResolvePath(strDirectory).value_or(strDirectory)));
  // An explicit stack rather than recursion: the depth of a tree is not ours to bound.
  while (!vecStack.empty()) {
    SLevel& level = vecStack.back();
    if (level.nNext == level.vecEntries.size()) {
      vecStack.pop_back();
      continue;
    }
    const SEntry& entry = level.vecEntries[level.nNext++];
    std::string strPath = JoinPath(level.strPath, entry.strName);
    if (entry.bIsDirectory) {
      vecStack.push_back(ListLevel(std::move(strPath)));  // invalidates level and entry
    } else if (entry.strUpper == strWanted) {
      return strPath;
    }
  }
  return std::nullopt;
}

}  // namespace ZENIT::VUDA
