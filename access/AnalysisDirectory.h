#pragma once
// What counts as an analysis directory, decided once for every client (the command line, the
// conversions, the Python package and its batch discovery): a directory holding the analysis
// file directly, its name matched as the reader opens it, letter case aside. And, for a path
// that cannot be opened, what the path is instead, in words a user can act on: the access
// layer's own messages are fixed (clients compare them) and say little about such paths.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "access/AccessExport.h"

namespace ZENIT::CORVANEACCESS {

inline constexpr std::string_view ANALYSIS_FILE_NAME = "analysis.zel";
// The search below a folder for an analysis stops after this many entries, so a huge tree costs
// little.
inline constexpr size_t REFUSAL_SEARCH_LIMIT = 10000;

// The analysis file that strDirectory holds itself (a file, its name in any letter case): a path
// that opens it (on POSIX spelled as the file system spells it); nothing when there is none. Never throws: a path that cannot be
// looked at holds no analysis.
PELIDOR_ACCESS_API std::optional<std::string> FindAnalysisFile(const std::string& strDirectory);
// Whether strDirectory is an analysis directory: FindAnalysisFile finds its file.
PELIDOR_ACCESS_API bool IsAnalysisDirectory(const std::string& strDirectory);

// One sentence about why strPath cannot be an analysis (a file; a folder holding none, naming the
// first one found below it; a folder or file that may not be read), or an empty text when the
// path looks like an analysis the user may read: the access layer's message then says all there
// is. Paths in it are spelled with the platform's separator where it joins them.
PELIDOR_ACCESS_API std::string DescribeRefusal(const std::string& strPath);

}  // namespace ZENIT::CORVANEACCESS
