/*
 * Builds the payloads of the records an analysis opens with: the analysis itself, its users, its
 * method and its sample. Each payload starts with a magic-number name and a version, then streams
 * fixed fields into a CBinary in a set order. The method, sample and operator IDs from one
 * SAnalysisSettings are written into their own records and again into the analysis record, so the
 * records refer to one another. The caller passes the status, so the same settings encode both a
 * running and a finished analysis record.
 */
#include "tools/zelwriter/AnalysisRecords.h"

#include "ZRL/ZRLGeneric/DateTimeTZI.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace ZENIT::ZELWRITER {

using ZRL::GENERIC::CBinary;
using ZRL::GENERIC::CDateTimeTZI;
using ZRL::GENERIC::CMagicNumber;
using ZRL::GENERIC::CVersionNumber;

namespace {

constexpr uint32_t NONE = 0xFFFFFFFF;  // what a fresh record holds in an unused integer

}  // namespace

// The administrator and service entries keep the fixed IDs {1,0} and {3,0}; only the middle entry
// follows the settings.
std::vector<SUserRecord> UsersOf(const SAnalysisSettings& settings) {
  std::vector<SUserRecord> vecUsers = {{{1, 0}, "admin"}, {settings.operatorId, settings.strOperator},
                                       {{3, 0}, "service"}};
  return vecUsers;
}

CBinary EncodeAnalysisRecord(const SAnalysisSettings& s, uint32_t nStatus) {
  CBinary b;
  b << CMagicNumber("CAnalysisDataEntry") << CVersionNumber(2, 1) << s.analysisId.nLow
    << s.analysisId.nHigh << std::string("zelgen run");
  // The method, sample and operator IDs go in as low/high pairs among fixed values and NONE
  // fillers, fourteen words in all.
  const uint32_t arnValues[14] = {s.methodId.nLow, s.methodId.nHigh, 1, 0, s.sampleId.nLow,
                                  s.sampleId.nHigh, 4, NONE, NONE, NONE, s.operatorId.nLow,
                                  s.operatorId.nHigh, NONE, NONE};
  for (uint32_t n : arnValues) b << n;
  b << uint32_t{17} << CDateTimeTZI(s.acquired) << std::string("synthetic acquisition") << true
    << std::string() << uint32_t{5};
  b << false << true << false << false;
  b << uint32_t{0} << uint32_t{1} << uint32_t{2} << uint32_t{3} << uint32_t{0} << uint32_t{0};
  // The status is the last word, so a running and a finished payload from the same settings differ
  // only there.
  b << nStatus;
  return b;
}

CBinary EncodeUserRecord(const SUserRecord& user) {
  CBinary b;
  b << CMagicNumber("CUserEntry") << CVersionNumber(1, 0) << user.id.nLow << user.id.nHigh
    << uint32_t{0} << user.strName << std::string() << std::string("lab") << uint32_t{0}
    << uint32_t{1};
  return b;
}

CBinary EncodeMethodRecord(const SAnalysisSettings& s) {
  CBinary b;
  b << CMagicNumber("CMethodDataEntry") << CVersionNumber(3, 1) << s.methodId.nLow
    << s.methodId.nHigh << uint32_t{1} << std::string("D:\\Methods\\standard.m") << s.strMethod
    << static_cast<const ZRL::GENERIC::CDateTime&>(s.acquired);
  b << uint32_t{1} << uint32_t{2} << uint32_t{3} << uint32_t{4} << std::string("method note")
    << uint32_t{9};
  b << false << true << true << false << true;
  // Appends the six words 0 to 5.
  for (uint32_t n = 0; n < 6; ++n) b << n;
  return b;
}

CBinary EncodeSampleRecord(const SAnalysisSettings& s) {
  CBinary b;
  b << CMagicNumber("CSampleDataEntry") << CVersionNumber(2, 1) << s.sampleId.nLow
    << s.sampleId.nHigh << s.strSample << static_cast<const ZRL::GENERIC::CDateTime&>(s.acquired)
    << std::string("tray 1") << uint32_t{1} << uint32_t{2};
  // Appends the four words 7, 8, 9 and 10.
  for (uint32_t n = 7; n < 11; ++n) b << n;
  b << uint32_t{0} << uint32_t{0};
  return b;
}

}  // namespace ZENIT::ZELWRITER
