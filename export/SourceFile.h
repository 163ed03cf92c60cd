#pragma once

#include <string>

namespace ZENIT::EXPORT {

// The analysis file as an mzML source file: its name as the directory spells it, the file URI
// of the directory, and the SHA-1 of its bytes (40 lowercase hex digits).
struct SSourceFile {
  std::string strName;
  std::string strLocation;
  std::string strSha1;
};

// Describes the analysis file of an analysis directory (found in any letter case, as the
// reader finds it) and reads it once for its digest. Throws std::runtime_error when there is no
// such file or it cannot be read.
SSourceFile DescribeAnalysisFile(const std::string& strDirectory);

// A file URI ("file:///...") of a path, in UTF-8 with every byte outside the URI's unreserved
// characters and '/' and ':' percent-encoded.
std::string FileUri(const std::string& strPath);

}  // namespace ZENIT::EXPORT
