#pragma once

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

}  // namespace ZENIT::PELIDOR
