#pragma once
// The few things the tests must do differently on POSIX and Windows hosts, decided from the
// standard library alone so that the tests include no system headers and no conditionals.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempDir.h"

namespace ZENIT::TEST {

// A Windows host: drive letters, "\" separators, a file system that ignores letter case.
inline constexpr bool kWindowsHost = std::filesystem::path::preferred_separator == '\\';

// Writes an empty file the host lists as hidden. On POSIX the leading '.' of the name does it;
// Windows wants the attribute, set here by the system's own tool; should that fail, the file is
// simply not hidden and the test that asked for it says so.
inline std::string WriteHiddenFile(const CTempDir& dir, const std::string& strDotName) {
  const std::string strPath = dir.WriteFile(strDotName, "");
  if (kWindowsHost) static_cast<void>(std::system(("attrib +h \"" + strPath + "\" >NUL").c_str()));
  return strPath;
}

}  // namespace ZENIT::TEST
