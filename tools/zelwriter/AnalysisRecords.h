#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"
#include "tools/zelwriter/AnalysisSettings.h"

namespace ZENIT::ZELWRITER {

// Acquisition status of the analysis record: readers keep looking for new spectra while it is 2.
inline constexpr uint32_t ANALYSIS_STATUS_RUNNING = 2;
inline constexpr uint32_t ANALYSIS_STATUS_FINISHED = 3;

struct SUserRecord {
  SRecordId id;
  std::string strName;
};

// The users of the analysis: an administrator, the operator (settings.operatorId) and a service
// account, so that readers must pick the operator by ID.
std::vector<SUserRecord> UsersOf(const SAnalysisSettings& settings);

// Payloads of the records the analysis opens with, in their newest stored versions: the
// analysis record (2.1), a user (1.0), the method (3.1) and the sample (2.1).
ZRL::GENERIC::CBinary EncodeAnalysisRecord(const SAnalysisSettings& settings, uint32_t nStatus);
ZRL::GENERIC::CBinary EncodeUserRecord(const SUserRecord& user);
ZRL::GENERIC::CBinary EncodeMethodRecord(const SAnalysisSettings& settings);
ZRL::GENERIC::CBinary EncodeSampleRecord(const SAnalysisSettings& settings);

}  // namespace ZENIT::ZELWRITER
