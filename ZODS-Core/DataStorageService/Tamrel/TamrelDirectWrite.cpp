// CTamrel's writing for good: blocks placed into free space or appended after a look at the
// disk, comment blocks, and the repair of an interrupted session.

#include <algorithm>
#include <optional>

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelDiagnostics.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelEnvironment.h"
#include "ZODS-Core/DataStorageService/Tamrel/WriteSession.h"
#include "ZRL/ZRLGeneric/DateTime.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::CBinary;

uint32_t CTamrel::AddDataBlockDirect(int32_t nType, uint32_t nAttributes,
                                     const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                                     const CBinary& binData, uint32_t nSlack) {
  const CExclusiveUse use(m_lock);
  RequireWritable();
  CDirectory::CheckNoWildcard(arrOptions);
  if (nType == DATABLOCK_ANALYSIS_DATA_SUMMARY) {
    // The answer for the block's own key exists before the block does, so it takes the block up
    // exactly once below.
    CSearchOptions key(nType, arrOptions);
    key.SetOption(2, OptionalLong::Wildcard());
    const std::lock_guard guard(m_mutexSummaries);
    if (m_mapSummaries.find(key) == m_mapSummaries.end()) {
      bool bScanned = false;
      m_mapSummaries.emplace(key, BuildSummaryContainer(key, bScanned));
    }
  }
  const uint32_t nUniqueID = GetNextUniqueID();
  if (ReuseFreeBlock(nUniqueID, nType, nAttributes, arrOptions, binData, nSlack)) {
    AddToSummaries(nType, nAttributes, arrOptions, binData);
    return nUniqueID;
  }
  // Checked before a new session header is written, so that a full disk leaves no empty session.
  RequireFreeSpace(uint64_t{binData.GetSize()} + nSlack);
  CWriteSession& session = GetWriteSession(0);
  session.AppendDataBlock(nType, nUniqueID, nAttributes, arrOptions, binData, nSlack, true);
  AddToSummaries(nType, nAttributes, arrOptions, binData);
  if (session.GetBlockCount() >= SESSION_BLOCK_LIMIT) CloseWriteSession();
  FlushFiles();
  return nUniqueID;
}

uint32_t CTamrel::AddComment(const std::string& strText) {
  CBinary binText;
  binText << strText;
  return AddDataBlockDirect(DATABLOCK_COMMENT, 0, {}, binText, 0);
}

bool CTamrel::ReuseFreeBlock(uint32_t nUniqueID, int32_t nType, uint32_t nAttributes,
                             const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                             const CBinary& binData, uint32_t nSlack) {
  const uint64_t nNeeded = uint64_t{binData.GetSize()} + nSlack;
  const CSearchOptions key = CSearchOptions::ForType(DATABLOCK_FREE);
  const CDirectory::DirEntry* pSmallest = nullptr;
  const auto Look = [&](const CSession& session) {
    const auto& vecEntries = session.GetDirectory().GetEntries();
    uint32_t nPosition = 0;
    uint32_t nFreeID = 0;
    for (uint32_t nHandle = session.FindFirst(key, nPosition, nFreeID); nHandle != 0;
         nHandle = session.FindNext(key, nHandle, nPosition, nFreeID)) {
      const CDirectory::DirEntry& entry = vecEntries[nHandle - 1];
      if (entry.m_nSpace >= nNeeded && (pSmallest == nullptr || entry.m_nSpace < pSmallest->m_nSpace))
        pSmallest = &entry;
    }
  };
  // Asking every session at every block made a long acquisition's writer slow down as its file
  // grew: while no session read holds a free block, only the write session can.
  if (m_nFreeInReadSessions > 0) {
    for (const auto& pSession : m_vecSessions) Look(*pSession);
  } else if (m_pWriteSession != nullptr) {
    Look(*m_pWriteSession);
  }
  if (pSmallest == nullptr) return false;
  try {
    RewriteDataBlock(pSmallest->m_nUniqueID, nType, nUniqueID, nAttributes, arrOptions, binData);
    return true;
  } catch (const std::exception&) {
    LogProblem("CTamrel::AddDataBlockDirect(): Changing freeblock failed! This should not happen and "
               "indicates a program error. I will proceed by adding to the Tamrel-File, your data is "
               "most probably safe. Contact ZENIT!");
    return false;
  }
}

void CTamrel::RequireFreeSpace(uint64_t nBlockBytes) {
  const size_t nEntries = (m_pWriteSession != nullptr ? m_pWriteSession->GetBlockCount() : 0) + 1;
  const uint64_t nNeeded = nBlockBytes + CDirectory::PlannedSizeBound(nEntries) + FREE_SPACE_MARGIN;
  if (GetFreeSpace(m_strPath) < nNeeded) Throw(TAMREL_ERR_DISK_FULL, std::to_string(nNeeded), __LINE__);
}

void CTamrel::RaiseNextUniqueID(const CSession& extra) {
  std::optional<uint32_t> oHighest;
  const auto See = [&oHighest](uint32_t nUniqueID) { oHighest = std::max(oHighest.value_or(0), nUniqueID); };
  const auto Visit = [&See](const CSession& session) {
    const CDirectory& directory = session.GetDirectory();
    if (directory.HasOwnBlock()) See(directory.GetOwnID());
    for (const auto& entry : directory.GetEntries()) See(entry.m_nUniqueID);
  };
  for (const auto& pSession : m_vecSessions) Visit(*pSession);
  Visit(extra);
  if (oHighest && *oHighest >= m_nNextUniqueID) {
    m_nNextUniqueID = *oHighest + 1;
    m_bHeaderDirty = true;
  }
}

bool CTamrel::RepairSession(std::unique_ptr<CSession> pDamaged) {
  try {
    // A writer that stopped in mid-session had drawn IDs that its header never recorded.
    RaiseNextUniqueID(*pDamaged);
    m_nEndOfSessions = pDamaged->GetPosition();
    CWriteSession& session = GetWriteSession(pDamaged->GetTag());
    session.TransferStatus(*pDamaged);
    pDamaged.reset();
    CloseWriteSession();
  } catch (const std::exception& e) {
    LogProblem("CTamrel::ReadSessions(): repairing the tamrel in " + m_strPath + " failed: " + e.what());
    // Left as found for a later attempt: nothing more is written through this object.
    m_bReadOnly = true;
    if (pDamaged) AppendSession(std::move(pDamaged));
    return false;
  }
  m_bRepaired = true;
  try {
    AddComment(ZENIT::ZRL::GENERIC::CDateTime::Now().Format("auto-repaired on %A, %Y-%m-%d  %H:%M:%S"));
    // Finished at once, so that the repaired file is complete before anyone else reads it.
    CloseWriteSession();
  } catch (const std::exception& e) {
    LogProblem("CTamrel::ReadSessions(): the repair of the tamrel in " + m_strPath +
               " could not be noted: " + e.what());
  }
  return true;
}

}  // namespace Tamrel
