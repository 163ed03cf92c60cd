#include "VUDA/VUDAZel/ZelSpecCollection.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "VUDA/VUDAGeneric/Report.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelRecords.h"
#include "VUDA/VUDAZel/ZelSummaryRecord.h"
#include "ZODS-Core/DataStorageService/Structs/DataItemReader.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"

namespace ZENIT::VUDA::READ {

using Tamrel::CTamrel;
using Tamrel::OptionalLong;
using ZRL::GENERIC::CBinary;
using ZRL::GENERIC::CBinaryReader;

namespace {

constexpr const char* OP_GET_SPECTRUM = "CZelSpecCollection::GetSpectrum";

}  // namespace

CZelSpecCollection::CZelSpecCollection(CSharedTamrel spTamrel, const Tamrel::CAnalysisDataEntry& analysisRecord,
                                       IPrivatSpectrumZel& spectrumFactory, IPrivatProxiesZel& proxiesFactory)
    : m_analysisRecord(analysisRecord),
      m_spTamrel(std::move(spTamrel)),
      m_pSpectrumFactory(&spectrumFactory),
      m_pProxiesFactory(&proxiesFactory) {
  BuildIndex();
}

CTamrel::CSearchOptions CZelSpecCollection::SummaryKey(bool bOldBlocks) const {
  const OptionalLong none = OptionalLong::Absent();
  if (bOldBlocks)
    return CTamrel::CSearchOptions(Tamrel::DATABLOCK_OLD_LINESPECQUICK, {OptionOf(m_nModuleKey), none, none, none, none});
  return CTamrel::CSearchOptions(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY,
                                 {OptionOf(m_analysisRecord.m_nAnalysisIdLow), OptionOf(m_analysisRecord.m_nAnalysisIdHigh),
                                  none, OptionalLong(SUMMARY_ITEM), OptionOf(m_nModuleKey)});
}

uint32_t CZelSpecCollection::FindModuleKey() const {
  try {
    for (int32_t nKind : {MODULE_KIND_PRIMARY, MODULE_KIND_SECONDARY}) {
      const CTamrel::CSearchOptions key(
          Tamrel::DATABLOCK_DS_MODULE,
          {OptionOf(m_analysisRecord.GetMethodIdLow()), OptionOf(m_analysisRecord.GetMethodIdHigh()),
           OptionalLong::Wildcard(), OptionalLong(nKind), OptionalLong::Wildcard()});
      const uint32_t nId = m_spTamrel->FindUniqueID(key, false);
      if (nId == 0) continue;
      const OptionalLong moduleKey = m_spTamrel->ReadDataBlock(nId).arrOptions[2];
      return moduleKey.IsPresent() ? static_cast<uint32_t>(moduleKey.m_nValue) : MODULE_KEY_NONE;
    }
  } catch (const std::exception&) {
    // Analyses without a readable module block store their spectra under module key 0.
  }
  return MODULE_KEY_NONE;
}

int32_t CZelSpecCollection::ReadSummaryFormat() const {
  const CBinary binFormat = Tamrel::ReadDataItem(
      *m_spTamrel, {m_analysisRecord.m_nAnalysisIdLow, m_analysisRecord.m_nAnalysisIdHigh, ANALYSIS_ITEM_SPECTRUM,
                    Tamrel::ITEM_SUMMARY_FORMAT, m_nModuleKey});
  if (binFormat.GetSize() == 0) return SUMMARY_FORMAT_NONE;
  CBinaryReader reader(binFormat);
  uint32_t nFormat = 0;
  reader >> nFormat;
  return static_cast<int32_t>(nFormat);
}

void CZelSpecCollection::AppendSummary(const CBinary& binSummary) {
  SZelSpectrumIndexEntry entry;
  DecodeSummaryRecord(binSummary, m_nSummaryFormat, static_cast<uint32_t>(m_vecIndex.size()), entry);
  SCompactEntry compact;
  compact.dRetentionTime = entry.m_dRetentionTime;
  compact.nSpectrumNumber = entry.m_nSpectrumNumber;
  compact.nPrecursorCount = static_cast<uint32_t>(entry.m_vecPrecursors.size());
  compact.nPrecursorBegin = m_vecPrecursors.size();
  compact.bProfileOnly = entry.m_bProfileOnly;
  compact.bSummaryComplete = entry.m_bSummaryComplete;
  m_vecPrecursors.insert(m_vecPrecursors.end(), entry.m_vecPrecursors.begin(), entry.m_vecPrecursors.end());
  m_vecIndex.push_back(compact);
  m_nSpectrumCount = static_cast<int32_t>(m_vecIndex.size());
}

SZelSpectrumIndexEntry CZelSpecCollection::EntryAt(size_t nIndex) const {
  const SCompactEntry& compact = m_vecIndex[nIndex];
  SZelSpectrumIndexEntry entry;
  entry.m_dRetentionTime = compact.dRetentionTime;
  entry.m_nSpectrumNumber = compact.nSpectrumNumber;
  entry.m_nPrecursorCount = compact.nPrecursorCount;
  const auto itBegin = m_vecPrecursors.begin() + static_cast<ptrdiff_t>(compact.nPrecursorBegin);
  entry.m_vecPrecursors.assign(itBegin, itBegin + compact.nPrecursorCount);
  entry.m_nAnalysisIdLow = m_analysisRecord.m_nAnalysisIdLow;
  entry.m_nAnalysisIdHigh = m_analysisRecord.m_nAnalysisIdHigh;
  entry.m_nModuleKey = m_nModuleKey;
  entry.m_bProfileOnly = compact.bProfileOnly;
  entry.m_bSummaryComplete = compact.bSummaryComplete;
  return entry;
}

void CZelSpecCollection::KeepFirst(size_t nCount) {
  if (nCount >= m_vecIndex.size()) return;
  m_vecPrecursors.resize(m_vecIndex[nCount].nPrecursorBegin);
  m_vecIndex.resize(nCount);
  m_nSpectrumCount = static_cast<int32_t>(nCount);
}

void CZelSpecCollection::BuildIndex() {
  // A container other readers hold is handed out as they last read it, which may have been while
  // the acquisition still ran. The record given here was read from the disk as it is now: once it
  // says finished, what the writer added since is read in, or this reader would never see the
  // last spectra, or would count one without its arrays.
  if (m_analysisRecord.m_nStatus != Tamrel::ANALYSIS_STATUS_RUNNING && !m_spTamrel->IsWritable() &&
      m_spTamrel->WasChangedWithoutUs())
    m_spTamrel->RereadSessions();
  m_nModuleKey = FindModuleKey();

  // The summary format is needed to decode the summaries where the container gathers them, but
  // a failure to read it is reported after theirs, as when they were read first.
  std::exception_ptr pFormatError;
  try {
    m_nSummaryFormat = ReadSummaryFormat();
  } catch (...) {
    pFormatError = std::current_exception();
  }
  // Decoded as the container reads them, and not kept there: a copy of a million summaries would
  // be held beside the index made of them.
  for (bool bOldBlocks : {false, true}) {
    const uint32_t nFound = m_spTamrel->VisitSummaries(SummaryKey(bOldBlocks), false, [&](const CBinary& binSummary) {
      if (!pFormatError) AppendSummary(binSummary);
    });
    if (nFound == 0) continue;
    m_bSummaryBlocksKnown = true;
    m_bOldSummaryBlocks = bOldBlocks;
    break;
  }
  if (pFormatError) std::rethrow_exception(pFormatError);

  if (m_analysisRecord.m_nStatus == Tamrel::ANALYSIS_STATUS_RUNNING && m_bSummaryBlocksKnown) {
    const size_t nComplete = CompleteSummaries(
        m_spTamrel->FindUniqueIDsFrom(CTamrel::SummaryBlocksKey(SummaryKey(m_bOldSummaryBlocks)), m_summaryCursor));
    KeepFirst(nComplete);
  }

  if (m_vecIndex.size() == 1 && m_analysisRecord.m_nStatus != Tamrel::ANALYSIS_STATUS_RUNNING) {
    // A lone spectrum with profile data is a profile-only acquisition: no line data, no time.
    // While the acquisition runs, a lone spectrum is only the first one so far.
    SCompactEntry& entry = m_vecIndex.front();
    const CBinary binProfile = Tamrel::ReadDataItem(
        *m_spTamrel, {m_analysisRecord.m_nAnalysisIdLow, m_analysisRecord.m_nAnalysisIdHigh, entry.nSpectrumNumber,
                      Tamrel::ITEM_PROFILE_SPECTRUM, m_nModuleKey});
    if (binProfile.GetSize() != 0) {
      entry.dRetentionTime = 0.0;
      entry.bProfileOnly = true;
    }
  }
}

void CZelSpecCollection::RefreshRunningAcquisition() {
  if (m_analysisRecord.m_nStatus != Tamrel::ANALYSIS_STATUS_RUNNING) return;
  CTamrel& tamrel = *m_spTamrel;
  tamrel.RereadSessions();
  if (ReadAnalysisRecord(tamrel).m_nStatus != Tamrel::ANALYSIS_STATUS_RUNNING) {
    // The record is read from the disk as it is now, the sessions as they were a moment ago: an
    // acquisition that ended in between left its last spectrum out of them, and a finished
    // analysis is not refreshed again. Read once more, the sessions hold all it wrote.
    tamrel.RereadSessions();
    m_analysisRecord.m_nStatus = Tamrel::ANALYSIS_STATUS_FINISHED;
  }

  AppendNewSummaries();
}

void CZelSpecCollection::AppendNewSummaries() {
  CTamrel& tamrel = *m_spTamrel;
  CTamrel::SIDsFrom ids;
  if (m_bSummaryBlocksKnown) {
    ids = tamrel.FindUniqueIDsFrom(CTamrel::SummaryBlocksKey(SummaryKey(m_bOldSummaryBlocks)), m_summaryCursor);
  } else {
    // No summary yet when the index was built: whichever kind appears first is the analysis' kind.
    for (bool bOldBlocks : {false, true}) {
      CTamrel::SIDCursor cursor;
      ids = tamrel.FindUniqueIDsFrom(CTamrel::SummaryBlocksKey(SummaryKey(bOldBlocks)), cursor);
      if (ids.vecIDs.empty()) continue;
      m_bSummaryBlocksKnown = true;
      m_bOldSummaryBlocks = bOldBlocks;
      m_summaryCursor = cursor;
      break;
    }
  }
  if (ids.nBefore > m_vecIndex.size()) {
    // Spectra this index lacks lie before the listing (the index was cut back): listed again whole.
    m_summaryCursor = CTamrel::SIDCursor{};
    ids = tamrel.FindUniqueIDsFrom(CTamrel::SummaryBlocksKey(SummaryKey(m_bOldSummaryBlocks)), m_summaryCursor);
  }
  const size_t nComplete = CompleteSummaries(ids);
  for (size_t i = m_vecIndex.size(); i < nComplete; ++i)
    AppendSummary(tamrel.ReadDataBlock(ids.vecIDs[i - ids.nBefore]).binData);
}

// The session an acquisition is writing has no directory yet; reading scans what is on disk so
// far, and the scan keeps only blocks whose checksum holds. A spectrum's blocks are written one
// after another (summary, line, profile), so every spectrum before the newest summary of that
// session is whole. The newest one is counted only when what is on disk shows it whole; held
// back, it is counted once it is, so that no spectrum reads as empty first and as data a moment
// later, while a writer that stopped for good leaves none of its whole spectra hidden.
size_t CZelSpecCollection::CompleteSummaries(const CTamrel::SIDsFrom& ids) const {
  // Only a session that may still grow is listed again: the newest summary, when it is in the
  // session being written, is among the IDs listed.
  const size_t nCount = ids.nBefore + ids.vecIDs.size();
  if (ids.vecIDs.empty() || !m_spTamrel->IsInUnfinishedSession(ids.vecIDs.back())) return nCount;
  return IsNewestSpectrumWhole(ids) ? nCount : nCount - 1;
}

// Whole when a profile block is there (a spectrum's last block), when the writer has gone on to
// other blocks after the spectrum's own, or when its line block is there and the spectrum before
// it had no profile either. A first spectrum with a line block alone may still get a profile: it
// waits for the next block or the session's end.
//
// Each question is one look at the sessions, and another reader of the container may read them
// again between two of them, each time further on. The session's last block is therefore asked
// first: looked up later, the spectrum's own line block, written meanwhile, would count as the
// writer having gone on while its profile is still to come.
bool CZelSpecCollection::IsNewestSpectrumWhole(const CTamrel::SIDsFrom& ids) const {
  const std::vector<uint32_t>& vecListed = ids.vecIDs;
  const size_t nPosition = ids.nBefore + vecListed.size() - 1;
  const uint32_t nSummaryId = vecListed.back();
  const uint32_t nLastId = m_spTamrel->GetLastIDOfSession(nSummaryId);
  const uint32_t nNumber = SpectrumNumberOfSummary(nSummaryId, nPosition);
  if (FindItem(nNumber, Tamrel::ITEM_PROFILE_SPECTRUM) != 0) return true;
  const uint32_t nLineId = FindItem(nNumber, Tamrel::ITEM_LINE_SPECTRUM);
  if (nLastId != 0 && nLastId != nSummaryId && nLastId != nLineId) return true;
  if (nLineId == 0 || nPosition == 0) return false;
  const uint32_t nPreviousId = vecListed.size() >= 2 ? vecListed[vecListed.size() - 2] : ids.nLastBefore;
  const uint32_t nPrevious = SpectrumNumberOfSummary(nPreviousId, nPosition - 1);
  return FindItem(nPrevious, Tamrel::ITEM_PROFILE_SPECTRUM) == 0;
}

uint32_t CZelSpecCollection::SpectrumNumberOfSummary(uint32_t nSummaryId, size_t nPosition) const {
  SZelSpectrumIndexEntry entry;
  DecodeSummaryRecord(m_spTamrel->ReadDataBlock(nSummaryId).binData, m_nSummaryFormat,
                      static_cast<uint32_t>(nPosition), entry);
  return entry.m_nSpectrumNumber;
}

uint32_t CZelSpecCollection::FindItem(uint32_t nSpectrumNumber, uint32_t nItem) const {
  return Tamrel::FindDataItem(*m_spTamrel, {m_analysisRecord.m_nAnalysisIdLow, m_analysisRecord.m_nAnalysisIdHigh,
                                            nSpectrumNumber, nItem, m_nModuleKey});
}

CRetCode CZelSpecCollection::GetSpectrum(std::shared_ptr<ISpectrum>& spSpectrum, int32_t nIndex) {
  ResetCurrentRetCode();
  try {
    if (nIndex < 0 || nIndex >= m_nSpectrumCount)
      throw CVUDAInvalidIndex(OP_GET_SPECTRUM, SOURCE_UNIT_ZEL_SPEC_COLLECTION, __LINE__, VUDAERR_SPECTRUM_INDEX);
    const CSharedZelSpectrumData spData =
        m_pSpectrumFactory->CreateSpectrumData(m_spTamrel, EntryAt(static_cast<size_t>(nIndex)));
    spSpectrum = m_pProxiesFactory->CreateSpectrumProxy(spData);
  } catch (const std::exception& e) {
    ReportException(e, SEVERITY_ERROR);
  }
  return GetCurrentRetCode();
}

CRetCode CZelSpecCollection::GetSpectrumCount(int32_t& nCount) {
  ResetCurrentRetCode();
  RefreshRunningAcquisition();
  nCount = m_nSpectrumCount;
  return GetCurrentRetCode();
}

CRetCode CZelSpecCollection::GetCollectionKind(int32_t& nKind) {
  ResetCurrentRetCode();
  nKind = ZEL_COLLECTION_KIND;
  return GetCurrentRetCode();
}

}  // namespace ZENIT::VUDA::READ
