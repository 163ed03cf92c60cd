#include "tools/pelidor/OpenRefusal.h"

#include <deque>
#include <optional>

#include "platform/FileSystem.h"
#include "platform/PlatformFile.h"
#include "platform/PlatformFileException.h"

namespace ZENIT::PELIDOR {

namespace {

using namespace PLATFORM;

constexpr const char* ANALYSIS_FILE = "analysis.zel";

std::string Join(const std::string& strDirectory, const std::string& strName) {
  if (!strDirectory.empty() && IsPathSeparator(strDirectory.back())) return strDirectory + strName;
  return strDirectory + "/" + strName;
}

// The first folder below strDirectory (breadth first, so the shallowest) that holds an
// analysis.zel. Links are not followed: a link back up would make the walk endless.
std::optional<std::string> FindAnalysisBelow(const std::string& strDirectory) {
  std::deque<std::string> queue{strDirectory};
  size_t nSeen = 0;
  while (!queue.empty() && nSeen < REFUSAL_SEARCH_LIMIT) {
    const std::string strFolder = queue.front();
    queue.pop_front();
    std::vector<SDirEntry> vecEntries;
    try {
      vecEntries = ListDirectory(strFolder);
    } catch (const CPlatformFileException&) {
      continue;  // a folder we may not read holds nothing we could open either
    }
    for (const SDirEntry& entry : vecEntries) {
      if (++nSeen > REFUSAL_SEARCH_LIMIT) break;
      if (!entry.bIsDirectory || entry.bIsLink) continue;
      const std::string strSub = Join(strFolder, entry.strName);
      if (ResolvePath(Join(strSub, ANALYSIS_FILE))) return strSub;
      queue.push_back(strSub);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string DescribeRefusal(const std::string& strPath) {
  const std::optional<SFileInfo> info = GetFileInfo(strPath);
  if (!info) return {};  // "does not exist" is then the whole truth
  if (!info->bIsDirectory)
    return strPath + " is a file, not an analysis directory (a directory holding " + ANALYSIS_FILE + ").";
  try {
    ListDirectory(strPath);
  } catch (const CPlatformFileException& e) {
    return "The directory " + strPath + " cannot be read: " + OsErrorText(e.GetOsError()) + ".";
  }
  const std::string strFile = Join(strPath, ANALYSIS_FILE);
  if (ResolvePath(strFile)) {
    try {
      CPlatformFile file(strFile, CPlatformFile::EMode::ReadShared);
    } catch (const CPlatformFileException& e) {
      return "The file " + strFile + " cannot be read: " + OsErrorText(e.GetOsError()) + ".";
    }
    return {};
  }
  if (const std::optional<std::string> strBelow = FindAnalysisBelow(strPath))
    return "The directory " + strPath + " holds no " + ANALYSIS_FILE + " itself; " + *strBelow +
           " does, and may be the analysis meant.";
  return "The directory " + strPath + " holds no " + ANALYSIS_FILE + ", neither directly nor in a folder below it.";
}

}  // namespace ZENIT::PELIDOR
