#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "inspect/ContainerCheck.h"

namespace ZENIT::PELIDOR {

enum class EVerdict { Clean, DamagedButReadable, CannotBeOpened };

// The whole check of an analysis: every checksum of its file, then whether the access layer
// still opens it (damage the reader gets past leaves a readable analysis).
struct SVerification {
  SContainerReport report;
  bool bAnalysisOpens = false;
  int32_t nSpectra = 0;
  std::string strAnalysisError;  // the access layer's message when it cannot open the analysis
  EVerdict eVerdict = EVerdict::CannotBeOpened;
};

SVerification VerifyAnalysis(const std::string& strDirectory);

// The same check a number of blocks at a time (see CContainerCheck); the analysis is opened in
// the step that finishes the container's check.
class CAnalysisVerification {
public:
  explicit CAnalysisVerification(const std::string& strDirectory);

  // Checks up to nBlocks more blocks; true when the verification is complete.
  bool Step(size_t nBlocks);
  const SVerification& Result() const noexcept { return m_verification; }

private:
  std::string m_strDirectory;
  CContainerCheck m_check;
  SVerification m_verification;
  bool m_bDone = false;
};

}  // namespace ZENIT::PELIDOR
