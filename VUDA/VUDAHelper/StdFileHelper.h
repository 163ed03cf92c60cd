#pragma once

#include <optional>
#include <string>

namespace ZENIT::VUDA {

// Finds files below a directory. Names are compared after conversion to upper case (ASCII), as
// on the case-insensitive file systems analyses come from, whatever file system holds them.
class CStdFileHelper {
public:
  // Searches the tree below strDirectory depth first for a file (not a directory) named
  // strFileName and returns the path of the first one found. Each directory's entries are taken
  // in upper-case name order and a subdirectory is entered where it comes in that order.
  // Symbolic links (and junctions) to directories are not entered, so a looping tree cannot
  // hold the search. A directory that cannot be read throws the platform's file exception.
  static std::optional<std::string> FindFileRecursive(const std::string& strDirectory,
                                                      const std::string& strFileName);

  // ASCII upper case; other bytes unchanged.
  static std::string ToUpper(std::string str);
};

}  // namespace ZENIT::VUDA
