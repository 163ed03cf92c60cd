/*
 * Finds the analysis file of a directory and, for a refused path, builds one sentence saying why.
 * DescribeRefusal checks in turn that the path exists, is a directory, can be listed and holds a
 * readable analysis file. Only when the file is absent does it search the folders below for one.
 * An empty result means the layout explains nothing beyond the error the caller already has.
 */
#include "access/AnalysisDirectory.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/PlatformFile.h"
#include "platform/PlatformFileException.h"

namespace ZENIT::CORVANEACCESS {

namespace {

using namespace PLATFORM;

std::string Join(const std::string& strDirectory, std::string_view strName) {
  // A directory that already ends in a separator gets no second one.
  if (!strDirectory.empty() && IsPathSeparator(strDirectory.back())) return strDirectory + std::string(strName);
  return strDirectory + static_cast<char>(std::filesystem::path::preferred_separator) + std::string(strName);
}

// The first folder below strDirectory (breadth first, so the shallowest) that is an analysis
// directory. Links are not followed: a link back up would make the walk endless.
std::optional<std::string> FindAnalysisBelow(const std::string& strDirectory) {
  std::deque<std::string> queue{strDirectory};
  size_t nSeen = 0;
  // nSeen counts every listed entry, files included, across all folders, so the walk stops after
  // REFUSAL_SEARCH_LIMIT entries however large the tree is.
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
      // Each folder is tested as it is found, and folders are queued in depth order, so the first
      // hit is one of the shallowest.
      if (FindAnalysisFile(strSub)) return strSub;
      queue.push_back(strSub);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindAnalysisFile(const std::string& strDirectory) {
  try {
    // Any exception while resolving or inspecting the path counts as no analysis file, and so does
    // a directory of that name.
    std::optional<std::string> strFile = ResolvePath(Join(strDirectory, ANALYSIS_FILE_NAME));
    if (!strFile) return std::nullopt;
    const std::optional<SFileInfo> info = GetFileInfo(*strFile);
    if (!info || info->bIsDirectory) return std::nullopt;
    return strFile;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool IsAnalysisDirectory(const std::string& strDirectory) { return FindAnalysisFile(strDirectory).has_value(); }

std::string DescribeRefusal(const std::string& strPath) {
  const std::string strFileName(ANALYSIS_FILE_NAME);
  const std::optional<SFileInfo> info = GetFileInfo(strPath);
  if (!info) return {};  // "does not exist" is then the whole truth
  if (!info->bIsDirectory)
    return strPath + " is a file, not an analysis directory (a directory holding " + strFileName + ").";
  try {
    // Listed only to learn whether the directory can be read; the entries are discarded.
    ListDirectory(strPath);
  } catch (const CPlatformFileException& e) {
    return "The directory " + strPath + " cannot be read: " + OsErrorText(e.GetOsError()) + ".";
  }
  if (const std::optional<std::string> strFile = FindAnalysisFile(strPath)) {
    try {
      // Only whether opening the file for shared reading throws matters; the object is discarded
      // at the end of this block.
      CPlatformFile file(*strFile, CPlatformFile::EMode::ReadShared);
    } catch (const CPlatformFileException& e) {
      return "The file " + Join(strPath, strFileName) + " cannot be read: " + OsErrorText(e.GetOsError()) + ".";
    }
    return {};
  }
  if (const std::optional<std::string> strBelow = FindAnalysisBelow(strPath))
    return "The directory " + strPath + " holds no " + strFileName + " itself; " + *strBelow +
           " does, and may be the analysis meant.";
  return "The directory " + strPath + " holds no " + strFileName + ", neither directly nor in a folder below it.";
}

}  // namespace ZENIT::CORVANEACCESS
