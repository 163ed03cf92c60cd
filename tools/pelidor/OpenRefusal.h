#pragma once
// What the tool can add when an analysis cannot be opened. The access layer's messages are fixed
// (clients compare them), and for a path that is a file, a folder without an analysis or a file
// the user may not read they all say the analysis does not exist; the tool looks at the path
// itself and says which it is.

#include <cstddef>
#include <string>

namespace ZENIT::PELIDOR {

// One sentence about why strPath cannot be an analysis, or an empty text when the path looks
// like an analysis the user may read (the access layer's message then says all there is). The
// search below a folder stops after REFUSAL_SEARCH_LIMIT entries, so a huge tree costs little.
std::string DescribeRefusal(const std::string& strPath);

inline constexpr size_t REFUSAL_SEARCH_LIMIT = 10000;

}  // namespace ZENIT::PELIDOR
