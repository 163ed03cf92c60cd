#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"
#include "zelwriter/AnalysisSettings.h"

namespace ZENIT::ZELWRITER {

struct SUserRecord {
  SRecordId id;
  std::string strName;
};

// The users of the analysis: an administrator, the operator (settings.operatorId) and a service
// account, so that readers must pick the operator by ID.
std::vector<SUserRecord> UsersOf(const SAnalysisSettings& settings);

// Payloads of the records the analysis opens with, in the newest stored versions (analysis 2.1,
// method 3.1, sample 2.1) or, with settings.bOldestRecords, the oldest (1.0, 3.0, 2.0; an
// analysis record of 1.0 stores no status). Users are always 1.0.
ZRL::GENERIC::CBinary EncodeAnalysisRecord(const SAnalysisSettings& settings, uint32_t nStatus);
ZRL::GENERIC::CBinary EncodeUserRecord(const SUserRecord& user);
ZRL::GENERIC::CBinary EncodeMethodRecord(const SAnalysisSettings& settings);
ZRL::GENERIC::CBinary EncodeSampleRecord(const SAnalysisSettings& settings);

}  // namespace ZENIT::ZELWRITER
