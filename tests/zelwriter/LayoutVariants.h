#pragma once
// The layouts the writer can produce, each as a change of the default settings, and the way the
// tests write them: the same list drives the checks of the written blocks and the read-back
// through the analysis data interface.

#include <functional>
#include <string>
#include <vector>

#include "zelwriter/AnalysisWriter.h"

namespace ZENIT::ZELWRITER::TEST {

struct SLayoutVariant {
  const char* szName;
  std::function<void(SAnalysisSettings&)> change;
};

inline const std::vector<SLayoutVariant>& LayoutVariants() {
  static const std::vector<SLayoutVariant> s_vecVariants = {
      {"defaults", [](SAnalysisSettings&) {}},
      {"format 1", [](SAnalysisSettings& s) { s.nSummaryFormat = SUMMARY_FORMAT_1; }},
      {"format 2", [](SAnalysisSettings& s) { s.nSummaryFormat = SUMMARY_FORMAT_2; }},
      {"format 3", [](SAnalysisSettings& s) { s.nSummaryFormat = SUMMARY_FORMAT_3; }},
      {"format 0", [](SAnalysisSettings& s) { s.nSummaryFormat = SUMMARY_FORMAT_0; }},
      {"zero-run profiles", [](SAnalysisSettings& s) { s.eProfile = EProfileCoding::ZeroRun; }},
      {"mixed profiles", [](SAnalysisSettings& s) { s.eProfile = EProfileCoding::Mixed; }},
      {"no profiles", [](SAnalysisSettings& s) { s.eProfile = EProfileCoding::None; }},
      {"short precursors, format 3",
       [](SAnalysisSettings& s) {
         s.ePrecursorForm = EPrecursorForm::Short;
         s.nSummaryFormat = SUMMARY_FORMAT_3;
       }},
      {"long precursors, format 2",
       [](SAnalysisSettings& s) {
         s.ePrecursorForm = EPrecursorForm::Long;
         s.nSummaryFormat = SUMMARY_FORMAT_2;
       }},
      {"fallback items", [](SAnalysisSettings& s) { s.eItems = EItemBlocks::Fallback; }},
      {"fallback items without profiles",
       [](SAnalysisSettings& s) {
         s.eItems = EItemBlocks::Fallback;
         s.eProfile = EProfileCoding::None;
       }},
      {"old summaries", [](SAnalysisSettings& s) { s.eSummaryBlocks = ESummaryBlocks::Old; }},
      {"summary collection", [](SAnalysisSettings& s) { s.bSummaryCollection = true; }},
      {"old summary collection",
       [](SAnalysisSettings& s) {
         s.eSummaryBlocks = ESummaryBlocks::Old;
         s.bSummaryCollection = true;
       }},
      {"legacy layout",
       [](SAnalysisSettings& s) {
         s.nSummaryFormat = SUMMARY_FORMAT_1;
         s.eItems = EItemBlocks::Fallback;
         s.directoryVersion = {2, 1};
         s.varTabVersion = {1, 0};
         s.bOldestRecords = true;
       }},
      {"module kind 5000", [](SAnalysisSettings& s) { s.nModuleKind = 5000; }},
      {"no module",
       [](SAnalysisSettings& s) {
         s.nModuleKind = 0;
         s.nModuleKey = 0;
       }},
      {"uncompressed", [](SAnalysisSettings& s) { s.bCompress = false; }},
      {"MS1 only", [](SAnalysisSettings& s) { s.content.nMaxMsLevel = 1; }},
      {"64-bit ticks", [](SAnalysisSettings& s) { s.content.dStartSeconds = 300000.0; }},
  };
  return s_vecVariants;
}

// Writes nSpectra scans, half in the session of the records and the rest in a second session,
// finishes, and returns the file's path.
inline std::string WriteInTwoSessions(const std::string& strDirectory, const SAnalysisSettings& settings,
                                      uint32_t nSpectra) {
  CAnalysisWriter writer(strDirectory, settings, false, false);
  writer.WriteSpectra(nSpectra / 2);
  writer.CloseSession();
  writer.WriteSpectra(nSpectra - nSpectra / 2);
  writer.Finish();
  return writer.GetFilePath();
}

}  // namespace ZENIT::ZELWRITER::TEST
