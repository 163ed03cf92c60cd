/*
 * Splits a path into drive, directory, name and extension by scanning indices, with either slash
 * as a separator.
 */
#include "platform/FileSystem.h"

namespace ZENIT::PLATFORM {

bool IsPathSeparator(char c) noexcept { return c == '\\' || c == '/'; }

SPathParts SplitPath(const std::string& strPath) {
  SPathParts parts;
  size_t nStart = 0;
  // Only a colon in the second character makes a drive, so "C:a.txt" gives drive "C:" and an empty
  // directory.
  if (strPath.size() >= 2 && strPath[1] == ':') {
    parts.strDrive = strPath.substr(0, 2);
    nStart = 2;
  }
  size_t nNameStart = nStart;
  for (size_t i = nStart; i < strPath.size(); ++i)
    if (IsPathSeparator(strPath[i])) nNameStart = i + 1;
  parts.strDir = strPath.substr(nStart, nNameStart - nStart);
  const std::string strLast = strPath.substr(nNameStart);
  // For "C:\d\f.tar.gz" this gives directory "\d\", name "f.tar" and extension ".gz"; for ".rc" it
  // gives an empty name and extension ".rc".
  const size_t nDot = strLast.rfind('.');
  if (nDot == std::string::npos) {
    parts.strName = strLast;
  } else {
    parts.strName = strLast.substr(0, nDot);
    parts.strExt = strLast.substr(nDot);
  }
  return parts;
}

}  // namespace ZENIT::PLATFORM
