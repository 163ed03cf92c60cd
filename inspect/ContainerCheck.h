#pragma once

#include <cstddef>
#include <memory>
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

// The same check a number of blocks at a time, for a caller that must get back to its own work
// between steps (the browser's worker frees what it read only between calls). Each step reads
// about as much of the file as the blocks it counts; the report is complete when Step says done.
class CContainerCheck {
public:
  CContainerCheck(const std::string& strDirectory, bool bReadBlocks);
  ~CContainerCheck();
  CContainerCheck(const CContainerCheck&) = delete;
  CContainerCheck& operator=(const CContainerCheck&) = delete;

  // Checks up to nBlocks more blocks (a session's checksum counts each of its blocks once more);
  // true when the whole check is done.
  bool Step(size_t nBlocks);
  const SContainerReport& Report() const noexcept { return m_report; }

private:
  struct SState;
  SContainerReport m_report;
  std::unique_ptr<SState> m_pState;
};

}  // namespace ZENIT::PELIDOR
