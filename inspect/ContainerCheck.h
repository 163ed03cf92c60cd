#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ZENIT::PELIDOR {

// What checking an analysis file found: whether it could be opened at all, its size in
// sessions and blocks, and one line per damaged part.
struct SContainerReport {
  std::string strFile;  // the analysis file, as the file system spells it when it exists
  bool bOpened = false;
  std::string strOpenError;
  size_t nSessions = 0;
  size_t nBlocks = 0;
  std::vector<std::string> vecDamage;

  bool IsClean() const noexcept { return bOpened && vecDamage.empty(); }
};

// Checks the analysis file of a directory with the container's own reading: the file header,
// that the sessions follow each other to the end of the file, each session's directory and
// checksum, and the file checksum over the sessions. With bReadBlocks every block is read as
// well and its checksum compared, which reads the whole file, one block at a time; a compressed
// block must also inflate, within the size a block may reach, in a fixed scratch window.
SContainerReport CheckContainer(const std::string& strDirectory, bool bReadBlocks);

}  // namespace ZENIT::PELIDOR
