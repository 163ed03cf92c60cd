#pragma once
// The version of the tools as the build knows it: the project's version number and, when the
// tree was configured from a git checkout, the commit it was configured at.

#include <string>

namespace ZENIT::VERSION {

// "0.1.0": the number of the top-level project.
const char* VersionNumber() noexcept;

// The abbreviated commit, or an empty text when the build did not come from a git checkout.
const char* VersionCommit() noexcept;

// The line `--version` prints: "<program> 0.1.0 (commit 0123abcd4567)", or without the
// parenthesis when the commit is not known.
std::string VersionLine(const std::string& strProgram);

}  // namespace ZENIT::VERSION
