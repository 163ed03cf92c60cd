/*
 * Fills the storage library's analysis, user, method and sample entry structs from the settings
 * and serializes each with its own WriteTo into a binary payload. bOldestRecords picks the entry
 * version for analysis, method and sample. The analysis entry repeats the method, sample and
 * operator IDs as low/high halves, so the records name one another through matching IDs. Most
 * other fields are fixed values.
 */
#include "zelwriter/AnalysisRecords.h"

#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/MethodDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/SampleDataEntry.h"
#include "ZODS-Core/DataStorageService/Structs/UserEntry.h"
#include "ZRL/ZRLGeneric/Binary.h"

namespace ZENIT::ZELWRITER {

using ZRL::GENERIC::CBinary;

namespace {

// Fills the value slots of the analysis entry that refer to no record.
constexpr uint32_t NONE = Tamrel::RECORD_UNSET;

// Works for any entry type with a const WriteTo taking a CBinary; each call starts from an empty
// buffer.
template <typename TRecord>
CBinary Encode(const TRecord& record) {
  CBinary binary;
  record.WriteTo(binary);
  return binary;
}

}  // namespace

std::vector<SUserRecord> UsersOf(const SAnalysisSettings& settings) {
  // Three users in this order: {1,0}, the operator's ID and {3,0}. With the default operator ID
  // {2,0}, the IDs run 1, 2, 3.
  return {{{1, 0}, "admin"}, {settings.operatorId, settings.strOperator}, {{3, 0}, "service"}};
}

CBinary EncodeAnalysisRecord(const SAnalysisSettings& s, uint32_t nStatus) {
  Tamrel::CAnalysisDataEntry entry;
  entry.m_version = s.bOldestRecords ? ZRL::GENERIC::CVersionNumber(1, 0) : ZRL::GENERIC::CVersionNumber(2, 1);
  entry.m_nAnalysisIdLow = s.analysisId.nLow;
  entry.m_nAnalysisIdHigh = s.analysisId.nHigh;
  entry.m_strText1 = "zelgen run";
  // Slots 0–1, 4–5 and 10–11 hold the method, sample and operator IDs as low/high pairs, the same
  // halves written into those records.
  entry.m_arnValues = {s.methodId.nLow, s.methodId.nHigh, 1, 0, s.sampleId.nLow, s.sampleId.nHigh, 4,
                       NONE, NONE, NONE, s.operatorId.nLow, s.operatorId.nHigh, NONE, NONE};
  entry.m_nValueV2 = 17;
  entry.m_acquisitionDateTime = s.acquired;
  entry.m_strText2 = "synthetic acquisition";
  entry.m_bFlag = true;
  entry.m_nValue = 5;
  entry.m_arbFlags = {false, true, false, false};
  entry.m_arnValues4 = {0, 1, 2, 3};
  entry.m_arnValuesV2 = {0, 0};
  entry.m_nStatus = nStatus;
  return Encode(entry);
}

CBinary EncodeUserRecord(const SUserRecord& user) {
  Tamrel::CUserEntry entry;
  entry.m_nUserIdLow = user.id.nLow;
  entry.m_nUserIdHigh = user.id.nHigh;
  entry.m_nValue = 0;
  entry.m_strName = user.strName;
  entry.m_strText3 = "lab";
  entry.m_arnValues2 = {0, 1};
  return Encode(entry);
}

CBinary EncodeMethodRecord(const SAnalysisSettings& s) {
  Tamrel::CMethodDataEntry entry;
  entry.m_version = s.bOldestRecords ? ZRL::GENERIC::CVersionNumber(3, 0) : ZRL::GENERIC::CVersionNumber(3, 1);
  entry.m_arnValues3 = {s.methodId.nLow, s.methodId.nHigh, 1};
  entry.m_strText1 = "D:\\Methods\\standard.m";
  entry.m_strName = s.strMethod;
  entry.m_dateTime = s.acquired;
  entry.m_arnValues4 = {1, 2, 3, 4};
  entry.m_strText3 = "method note";
  entry.m_nValue = 9;
  entry.m_arbFlags3 = {false, true, true};
  // True only with the 3.1 method entry chosen above, false with 3.0.
  entry.m_bFlagV31 = !s.bOldestRecords;
  entry.m_bFlag = true;
  entry.m_arnValues6 = {0, 1, 2, 3, 4, 5};
  return Encode(entry);
}

CBinary EncodeSampleRecord(const SAnalysisSettings& s) {
  Tamrel::CSampleDataEntry entry;
  entry.m_version = s.bOldestRecords ? ZRL::GENERIC::CVersionNumber(2, 0) : ZRL::GENERIC::CVersionNumber(2, 1);
  entry.m_arnValues2a = {s.sampleId.nLow, s.sampleId.nHigh};
  entry.m_strName = s.strSample;
  entry.m_dateTime = s.acquired;
  entry.m_strText2 = "tray 1";
  entry.m_arnValues2b = {1, 2};
  entry.m_arnValuesV21 = {7, 8, 9, 10};
  entry.m_arnValues2c = {0, 0};
  return Encode(entry);
}

}  // namespace ZENIT::ZELWRITER
