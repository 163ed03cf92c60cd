/*
 * Writes a synthetic analysis file through the storage library. The constructor checks the
 * settings, creates the file and writes the analysis, user, method, sample, module, summary-format
 * and variable-table blocks. Spectra then follow one by one, each as a summary block, a
 * line-spectrum item and, unless profiles are off, a profile item. Every block passes through
 * Append, which either deflates via the library's direct add or appends plainly. Finish closes the
 * session, may add a collection of all summaries, rewrites the analysis record as finished and
 * closes the file. StopAfterBlocks instead abandons the session part way through a spectrum.
 */
#include "zelwriter/AnalysisWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "platform/FileSystem.h"
#include "ZODS-Core/DataStorageService/Tamrel/DataBlockTypes.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/WriteSession.h"
#include "zelwriter/AnalysisRecords.h"
#include "zelwriter/LinePayload.h"
#include "zelwriter/ProfilePayload.h"
#include "zelwriter/SpectrumSummary.h"

namespace ZENIT::ZELWRITER {

using Tamrel::CTamrel;
using Tamrel::OptionalLong;
using ZRL::GENERIC::CBinary;

namespace {

constexpr const char* ANALYSIS_FILE_NAME = "analysis.zel";
// Room after spectrum payloads and the analysis record for rewriting them in place.
constexpr uint32_t SPECTRUM_SLACK = 8;
constexpr uint32_t ANALYSIS_SLACK = 16;
// Every fourth profile keeps acquisition details before its intensities.
constexpr uint32_t PROFILE_GAP = 16;
// The gap goes to indices where index % 4 == 3, so spectra 3, 7, 11 and so on get PROFILE_GAP.
constexpr uint32_t PROFILE_GAP_EVERY = 4;
// Scan timing factors of the line payload header.
constexpr float SCAN_FACTOR_A = 0.5f;
// Scan mode 1 takes the normal factor; every other mode takes the smaller one.
constexpr float SCAN_FACTOR_B_NORMAL = 0.25f;
constexpr float SCAN_FACTOR_B_OTHER = 0.125f;

// Record IDs and keys are unsigned; options hold them as stored, bit for bit.
OptionalLong Present(int64_t nValue) { return OptionalLong(static_cast<int32_t>(nValue)); }

// Rounds to the nearest integer and clamps to the uint32 range. The negated comparison sends NaN,
// zero and negatives to 0, and 4294967295.0 or more gives the maximum. For example, 12.5 gives 13.
uint32_t Saturate32(double dValue) {
  if (!(dValue > 0.0)) return 0;
  return dValue >= 4294967295.0 ? std::numeric_limits<uint32_t>::max()
                                : static_cast<uint32_t>(std::llround(dValue));
}

// Throws invalid_argument. The constructor runs this before any directory or file is created.
void CheckSettings(const SAnalysisSettings& settings, bool bRunning) {
  if (!IsSummaryFormat(settings.nSummaryFormat))
    throw std::invalid_argument("unknown summary format");
  if (settings.content.nPointsPerUnit <= 0)
    throw std::invalid_argument("points per unit must be positive");
  const auto& v = settings.directoryVersion;
  if (!(v == ZRL::GENERIC::CVersionNumber(2, 1) || v == ZRL::GENERIC::CVersionNumber(3, 0)))
    throw std::invalid_argument("the directory version must be 2.1 or 3.0");
  const auto& t = settings.varTabVersion;
  if (!(t == ZRL::GENERIC::CVersionNumber(1, 0) || t == ZRL::GENERIC::CVersionNumber(1, 1)))
    throw std::invalid_argument("the variable table version must be 1.0 or 1.1");
  if (settings.bOldestRecords && bRunning)
    throw std::invalid_argument("the oldest analysis record stores no status, so it cannot run");
  // ModuleKey returns 0 when there is no module block, so a nonzero key set here would never be
  // written.
  if (settings.nModuleKind == 0 && settings.nModuleKey != 0)
    throw std::invalid_argument("without a module block the module key is 0");
}

}  // namespace

// The spectra take the analysis's own acquisition date, so they match the dates in the records.
SSyntheticSettings SyntheticSettingsFor(const SAnalysisSettings& settings) {
  SSyntheticSettings content = settings.content;
  content.acquired = settings.acquired;
  // Zero-run coding has no form for negative intensities, so its profiles are thresholded.
  if (settings.eProfile == EProfileCoding::ZeroRun || settings.eProfile == EProfileCoding::Mixed)
    content.bThresholdProfiles = true;
  return content;
}

// The comma expression runs CheckSettings before m_settings is copied, so invalid settings throw
// before the body makes anything.
CAnalysisWriter::CAnalysisWriter(const std::string& strDirectory, const SAnalysisSettings& settings,
                                 bool bRunning, bool bReplace)
    : m_settings((CheckSettings(settings, bRunning), settings)), m_acquisition(SyntheticSettingsFor(settings)) {
  // Through the platform layer: its paths are in the stored texts' code page, which the
  // standard library's 8-bit paths are not on every system.
  PLATFORM::CreateDirectories(strDirectory);
  m_strFilePath = strDirectory;
  // A separator is added only when the path does not already end in one, so "out" and "out/" both
  // give "out" + separator + "analysis.zel".
  if (m_strFilePath.empty() || !PLATFORM::IsPathSeparator(m_strFilePath.back()))
    m_strFilePath += static_cast<char>(std::filesystem::path::preferred_separator);
  m_strFilePath += ANALYSIS_FILE_NAME;
  // Without bReplace, an existing analysis file stops the constructor before CreateNew is called.
  if (!bReplace && PLATFORM::GetFileInfo(m_strFilePath))
    throw std::runtime_error(m_strFilePath + " exists already");
  m_pTamrel = CTamrel::CreateNew(m_strFilePath);
  m_pTamrel->SetNewDirectoryVersion(m_settings.directoryVersion);
  // Tells Finish whether the analysis record still has to be rewritten as finished.
  m_bRunning = bRunning;
  WriteRecords(bRunning);
}

CAnalysisWriter::~CAnalysisWriter() = default;

// With module kind 0 no module block exists, and items and summaries are keyed by module 0.
uint32_t CAnalysisWriter::ModuleKey() const noexcept {
  return m_settings.nModuleKind == 0 ? 0 : m_settings.nModuleKey;
}

// Summary format 1 numbers spectra from 0 and every other format from 1, so index 4 becomes
// spectrum 4 or 5.
uint32_t CAnalysisWriter::SpectrumNumber(uint32_t nIndex) const noexcept {
  return m_settings.nSummaryFormat == SUMMARY_FORMAT_1 ? nIndex : nIndex + 1;
}

// Returns the new block's ID. A block is deflated only when both the caller's bCompress and the
// settings' bCompress are true. Throws after Finish or StopAfterBlocks.
uint32_t CAnalysisWriter::Append(int32_t nType, uint32_t nAttributes, const SOptions& arrOptions,
                                 const CBinary& binPayload, uint32_t nSlack, bool bCompress) {
  if (m_bFinished) throw std::logic_error("the analysis is finished");
  // Deflated blocks go the way acquisition adds them (free blocks reused, free disk space
  // checked, summary answers kept up to date, sessions closed at the block limit); blocks that
  // must stay plain are appended as they are, and their session closed at the same limit.
  if (bCompress && m_settings.bCompress)
    return m_pTamrel->AddDataBlockDirect(nType, nAttributes, arrOptions, binPayload, nSlack);
  const uint32_t nId = m_pTamrel->AppendDataBlock(nType, nAttributes, arrOptions, binPayload, nSlack, false);
  // The check follows each plain append and closes the session once it holds the limit.
  if (m_pTamrel->GetWriteSession().GetBlockCount() >= Tamrel::SESSION_BLOCK_LIMIT) CloseSession();
  return nId;
}

void CAnalysisWriter::WriteRecords(bool bRunning) {
  const SAnalysisSettings& s = m_settings;
  // Stored plain with slack and the rewritable attribute: Finish rewrites the status in place,
  // which is the only change readers can see, as they take the first analysis block found.
  m_nAnalysisBlockId = Append(Tamrel::DATABLOCK_DS_ANALYSIS, Tamrel::ATTR_REWRITABLE, {},
                              EncodeAnalysisRecord(s, bRunning ? Tamrel::ANALYSIS_STATUS_RUNNING
                                                               : Tamrel::ANALYSIS_STATUS_FINISHED),
                              ANALYSIS_SLACK, false);
  for (const SUserRecord& user : UsersOf(s))
    Append(Tamrel::DATABLOCK_DS_LS_USER, 0, {}, EncodeUserRecord(user), 0, true);
  // The fifth option of the method block is left absent, while the sample block below sets all
  // five.
  Append(Tamrel::DATABLOCK_DS_METHOD, 0,
         {Present(s.methodId.nLow), Present(s.methodId.nHigh), Present(1), Present(0x3000), {}},
         EncodeMethodRecord(s), 0, true);
  Append(Tamrel::DATABLOCK_DS_SAMPLE, 0,
         {Present(s.sampleId.nLow), Present(s.sampleId.nHigh), Present(0), Present(0), Present(0)},
         EncodeSampleRecord(s), 0, true);
  // Written only with a module kind. Its options tie the module key and kind to the method ID, and
  // its payload is just a name stored plain.
  if (s.nModuleKind != 0) {
    CBinary binModule;
    binModule << std::string("acquisition module");
    Append(Tamrel::DATABLOCK_DS_MODULE, 0,
           {Present(s.methodId.nLow), Present(s.methodId.nHigh), Present(s.nModuleKey),
            Present(s.nModuleKind), Present(0)},
           binModule, 0, false);
  }
  CBinary binFormat;
  binFormat << s.nSummaryFormat;
  // Both are items of spectrum 0 without slack, so their block type follows eItems just as the
  // spectra's items do.
  WriteItem(Tamrel::ITEM_SUMMARY_FORMAT, 0, binFormat, 0);
  WriteItem(Tamrel::ITEM_VARIABLE_TABLE, 0, CSyntheticAcquisition::VariableTable(s.varTabVersion).Encode(), 0);
}

// The modern layout keys one block type by analysis ID, spectrum, item and module. The fallback
// maps each item to its own older type, keyed by module, with the spectrum added for line and
// profile items. Any other item throws.
void CAnalysisWriter::WriteItem(int32_t nItem, uint32_t nSpectrum, const CBinary& binPayload,
                                uint32_t nSlack) {
  const uint32_t nModule = ModuleKey();
  if (m_settings.eItems == EItemBlocks::Modern) {
    Append(Tamrel::DATABLOCK_ANALYSIS_DATA_DATA, 0,
           {Present(m_settings.analysisId.nLow), Present(m_settings.analysisId.nHigh),
            Present(nSpectrum), Present(nItem), Present(nModule)},
           binPayload, nSlack, true);
    return;
  }
  switch (nItem) {
    case Tamrel::ITEM_SUMMARY_FORMAT:
      Append(Tamrel::DATABLOCK_OLD_GLOBALDATA, 0, {Present(nModule)}, binPayload, nSlack, true);
      break;
    case Tamrel::ITEM_VARIABLE_TABLE:
      Append(Tamrel::DATABLOCK_OLD_VARTABLE, 0, {Present(nModule)}, binPayload, nSlack, true);
      break;
    case Tamrel::ITEM_LINE_SPECTRUM:
      Append(Tamrel::DATABLOCK_OLD_LINESPEC, 0, {Present(nModule), Present(nSpectrum)}, binPayload,
             nSlack, true);
      break;
    case Tamrel::ITEM_PROFILE_SPECTRUM:
      Append(Tamrel::DATABLOCK_OLD_SCANSPEC, 0, {Present(nModule), Present(nSpectrum)}, binPayload,
             nSlack, true);
      break;
    default:
      throw std::invalid_argument("item " + std::to_string(nItem) + " has no older block type");
  }
}

// Besides its block, each summary is kept in m_vecSummaries, which grows by one per spectrum and
// feeds WriteSummaryCollection.
void CAnalysisWriter::WriteSummary(uint32_t nSpectrum, const CBinary& binPayload) {
  if (m_settings.eSummaryBlocks == ESummaryBlocks::Modern) {
    Append(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY, 0,
           {Present(m_settings.analysisId.nLow), Present(m_settings.analysisId.nHigh),
            Present(nSpectrum), Present(Tamrel::ITEM_LINE_SPECTRUM), Present(ModuleKey())},
           binPayload, 0, true);
  } else {
    Append(Tamrel::DATABLOCK_OLD_LINESPECQUICK, 0, {Present(ModuleKey())}, binPayload, 0, true);
  }
  m_vecSummaries.push_back(binPayload);
}

// nBlocks caps how many of the spectrum's blocks are written, in the order summary, line, profile.
// The result is true only when the spectrum is complete. For example, nBlocks 2 writes summary and
// line and returns false when profiles are on, but true when eProfile is None.
bool CAnalysisWriter::WriteSpectrum(const SSyntheticSpectrum& spectrum, uint32_t nBlocks) {
  const uint32_t nNumber = SpectrumNumber(spectrum.nIndex);
  if (nBlocks == 0) return false;

  CSpectrumSummary summary;
  summary.m_nTicks = spectrum.nTicks;
  summary.m_nSpectrumNumber = nNumber;
  summary.m_vecPrecursors = spectrum.vecPrecursors;
  // Total is the sum of peak intensities and base is the largest, both starting at 0, so a
  // spectrum without peaks stores 0 for each.
  double dTotal = 0.0, dBase = 0.0;
  for (const auto& peak : spectrum.vecPeaks) {
    dTotal += peak.fIntensity;
    dBase = std::max(dBase, static_cast<double>(peak.fIntensity));
  }
  summary.m_nDetail2 = static_cast<uint32_t>(spectrum.nMsLevel);
  summary.m_arnDetails4 = {static_cast<uint32_t>(spectrum.vecPeaks.size()), spectrum.bNegative ? 1u : 0u,
                           spectrum.nScanMode, static_cast<uint32_t>(spectrum.vecProfile.size())};
  summary.m_nDetail5 = 2;
  summary.m_nDetail6 = Saturate32(dBase);
  summary.m_nDetail9 = Saturate32(dTotal);
  summary.m_binDetails11 << static_cast<uint8_t>(spectrum.nMsLevel)
                         << static_cast<uint8_t>(spectrum.bNegative ? 1 : 0);
  WriteSummary(nNumber, summary.Encode(m_settings.nSummaryFormat));
  if (nBlocks == 1) return false;

  CLinePayload line;
  line.m_nTicks = spectrum.nTicks;
  line.m_fXMin = spectrum.fXMin;
  line.m_fXMax = spectrum.fXMax;
  line.m_fScanFactorA = SCAN_FACTOR_A;
  line.m_fScanFactorB = spectrum.nScanMode == 1 ? SCAN_FACTOR_B_NORMAL : SCAN_FACTOR_B_OTHER;
  line.m_vecSubRecords.push_back(MakeScanInfoSubRecord(spectrum.nIndex, spectrum.nScanMode));
  if (!spectrum.vecPrecursors.empty()) {
    // The short form needs at most PRECURSOR_SHORT_MAX precursors, so more than that always gives
    // the long form. Under Mixed, odd indices are short: index 3 short, index 4 long.
    const bool bShort = spectrum.vecPrecursors.size() <= PRECURSOR_SHORT_MAX &&
                        (m_settings.ePrecursorForm == EPrecursorForm::Short ||
                         (m_settings.ePrecursorForm == EPrecursorForm::Mixed && spectrum.nIndex % 2 == 1));
    line.m_vecSubRecords.push_back(MakePrecursorSubRecord(
        spectrum.vecPrecursors, bShort ? PRECURSOR_FORM_SHORT : PRECURSOR_FORM_LONG));
  }
  line.m_vecSubRecords.push_back(MakeVariableValuesSubRecord(spectrum.vecValues));
  line.m_vecPeaks = spectrum.vecPeaks;
  WriteItem(Tamrel::ITEM_LINE_SPECTRUM, nNumber, line.Encode(), SPECTRUM_SLACK);

  if (m_settings.eProfile == EProfileCoding::None) return true;
  if (nBlocks == 2) return false;
  CProfilePayload profile;
  profile.m_nPointsPerUnit = spectrum.nPointsPerUnit;
  profile.m_nFirstIndex = spectrum.nFirstIndex;
  profile.m_vecIntensities = spectrum.vecProfile;
  // Zero-run goes to every profile under ZeroRun and to odd indices under Mixed. These are the
  // same modes that SyntheticSettingsFor thresholds.
  profile.m_bZeroRun = m_settings.eProfile == EProfileCoding::ZeroRun ||
                       (m_settings.eProfile == EProfileCoding::Mixed && spectrum.nIndex % 2 == 1);
  profile.m_nGap = spectrum.nIndex % PROFILE_GAP_EVERY == PROFILE_GAP_EVERY - 1 ? PROFILE_GAP : 0;
  WriteItem(Tamrel::ITEM_PROFILE_SPECTRUM, nNumber, profile.Encode(), SPECTRUM_SLACK);
  return true;
}

// Draws spectra from the writer's own acquisition. m_nSpectra counts each one, so WriteScan can
// check the order.
void CAnalysisWriter::WriteSpectra(uint32_t nSpectra) {
  for (uint32_t i = 0; i < nSpectra; ++i) {
    WriteSpectrum(m_acquisition.Next());
    ++m_nSpectra;
  }
}

void CAnalysisWriter::WriteScan(const SSyntheticSpectrum& spectrum) {
  // A caller's scan must carry the next index: after three spectra, only index 3 is accepted.
  if (spectrum.nIndex != m_nSpectra) throw std::logic_error("scans are written in their order");
  WriteSpectrum(spectrum);
  ++m_nSpectra;
}

// Writes at most nBlocks of the next spectrum, then abandons the open session. Marking the writer
// finished makes Append throw and Finish return without closing the file.
void CAnalysisWriter::StopAfterBlocks(uint32_t nBlocks) {
  if (m_bFinished) throw std::logic_error("the analysis is finished");
  // The session must still be open for the crash to leave it unfinished; an empty one is begun.
  m_pTamrel->GetWriteSession();
  // The spectrum is counted only when all of its blocks were written.
  if (WriteSpectrum(m_acquisition.Next(), nBlocks)) ++m_nSpectra;
  m_pTamrel->AbandonWriteSession();
  m_bFinished = true;
}

void CAnalysisWriter::CloseSession() {
  // After Finish or StopAfterBlocks the session is left as it is.
  if (!m_bFinished) m_pTamrel->CloseWriteSession();
}

// Collection payload: the count as a uint32, followed by each kept summary in the order written.
void CAnalysisWriter::WriteSummaryCollection() {
  CBinary binCollection;
  binCollection << static_cast<uint32_t>(m_vecSummaries.size());
  for (const CBinary& binSummary : m_vecSummaries) binCollection << binSummary;
  if (m_settings.eSummaryBlocks == ESummaryBlocks::Modern) {
    // Keyed like the search for the summaries: option 3, the spectrum, is absent.
    Append(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION, 0,
           {Present(m_settings.analysisId.nLow), Present(m_settings.analysisId.nHigh), {},
            Present(Tamrel::ITEM_LINE_SPECTRUM), Present(ModuleKey())},
           binCollection, 0, true);
  } else {
    Append(Tamrel::DATABLOCK_OLD_LINESPECQUICKCOLLECTION, 0, {Present(ModuleKey())}, binCollection,
           0, true);
  }
}

void CAnalysisWriter::Finish() {
  if (m_bFinished) return;
  // The spectra's session is closed first, so the collection is written in a session of its own,
  // closed right after it.
  CloseSession();
  if (m_settings.bSummaryCollection) {
    WriteSummaryCollection();
    CloseSession();
  }
  // Only a writer created running rewrites the analysis block in place, which uses the slack and
  // rewritable attribute given in WriteRecords.
  if (m_bRunning) {
    m_pTamrel->RewriteDataBlock(m_nAnalysisBlockId, Tamrel::DATABLOCK_DS_ANALYSIS, m_nAnalysisBlockId,
                                Tamrel::ATTR_REWRITABLE, {},
                                EncodeAnalysisRecord(m_settings, Tamrel::ANALYSIS_STATUS_FINISHED));
    m_bRunning = false;
  }
  m_pTamrel->Close();
  m_bFinished = true;
}

}  // namespace ZENIT::ZELWRITER
