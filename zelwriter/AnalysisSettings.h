#pragma once

#include <cstdint>
#include <string>

#include "ZRL/ZRLGeneric/DateTime.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"
#include "zelwriter/SyntheticAcquisition.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {

enum class EProfileCoding { None, Plain, ZeroRun, Mixed };  // Mixed: alternating per spectrum
enum class EPrecursorForm { Short, Long, Mixed };           // Mixed: alternating per spectrum
// Where spectrum items go: type 0x13B blocks keyed by owner, spectrum, item and module, or the
// older per-item block types keyed by module (and spectrum).
enum class EItemBlocks { Modern, Fallback };
// Summary blocks: type 0x13C keyed like the items, or the older type 0x020 keyed by module only.
enum class ESummaryBlocks { Modern, Old };

// A 64-bit record identifier as stored: two 32-bit halves, low half first.
struct SRecordId {
  uint32_t nLow = 0;
  uint32_t nHigh = 0;
};

// Everything that decides the bytes of a written analysis. The defaults make a modern analysis
// much like the ones acquisition software of this instrument family writes.
struct SAnalysisSettings {
  SSyntheticSettings content;  // its acquisition date is replaced by `acquired` below
  uint32_t nSummaryFormat = SUMMARY_FORMAT_4;
  EProfileCoding eProfile = EProfileCoding::Plain;
  EPrecursorForm ePrecursorForm = EPrecursorForm::Mixed;
  EItemBlocks eItems = EItemBlocks::Modern;
  ESummaryBlocks eSummaryBlocks = ESummaryBlocks::Modern;
  // Also store all summaries in one collection block when the acquisition is finished.
  bool bSummaryCollection = false;
  ZRL::GENERIC::CVersionNumber directoryVersion{3, 0};
  ZRL::GENERIC::CVersionNumber varTabVersion{1, 1};
  bool bCompress = true;
  // Records in their oldest stored versions; the analysis record then has no status, so a
  // running acquisition cannot be written this way.
  bool bOldestRecords = false;
  // Option 4 of the acquisition module block (1000 or 5000); 0 writes no module block, so
  // readers use the module key 0.
  uint32_t nModuleKind = MODULE_KIND_ACQUISITION;
  uint32_t nModuleKey = 81;

  SRecordId analysisId{0x00012345, 2};
  SRecordId methodId{42, 42};
  SRecordId sampleId{769, 7};
  SRecordId operatorId{2, 0};
  std::string strOperator = "Dr. Smith";
  std::string strSample = "BSA 100 fmol";
  std::string strMethod = "Tryptic digest MSn";
  ZRL::GENERIC::CDateTime acquired{2024, 3, 15, 9, 30, 0};
};

}  // namespace ZENIT::ZELWRITER
