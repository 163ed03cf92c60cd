// CTamrel's summary answers: all summaries of a key in one buffer, from a collection block or
// collected from single blocks, cached per key.

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZRL/ZRLGeneric/Coding.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::CBinary;

namespace {

// A collection block's payload opens with the count of the summaries it holds.
constexpr uint32_t COLLECTION_COUNT_SIZE = 4;

bool IsOldSummaryType(int32_t nType) noexcept {
  return nType == DATABLOCK_OLD_LINESPECQUICK || nType == DATABLOCK_OLD_SCANSPECQUICK;
}

}  // namespace

CTamrel::CSearchOptions CTamrel::SummaryBlocksKey(const CSearchOptions& key) {
  if (IsOldSummaryType(key.m_nType)) return key;
  CSearchOptions single = key;
  single.SetOption(2, OptionalLong::Wildcard());
  return single;
}

CTamrel::CSummaryContainer CTamrel::BuildSummaryContainer(const CSearchOptions& key, bool& bScanned) const {
  CSearchOptions collection = key;
  switch (key.m_nType) {
    case DATABLOCK_OLD_LINESPECQUICK: collection.m_nType = DATABLOCK_OLD_LINESPECQUICKCOLLECTION; break;
    case DATABLOCK_OLD_SCANSPECQUICK: collection.m_nType = DATABLOCK_OLD_SCANSPECQUICKCOLLECTION; break;
    case DATABLOCK_ANALYSIS_DATA_SUMMARY: collection.m_nType = DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION; break;
    default: Throw(TAMREL_ERR_INVALID_SUMMARY_KEY, "CTamrel::GetSummaryContainer", __LINE__);
  }
  // The old collections are keyed by the module alone.
  if (IsOldSummaryType(key.m_nType))
    for (int k = 1; k < OPTION_COUNT; ++k) collection.SetOption(k, OptionalLong::Absent());

  bScanned = false;
  uint32_t nPosition = 0;
  uint32_t nUniqueID = 0;
  for (const auto& pSession : m_vecSessions) {
    if (pSession->FindFirst(collection, nPosition, nUniqueID) == 0) continue;
    SDataBlock block;
    pSession->ReadDataBlockDirect(nPosition, COLLECTION_COUNT_SIZE, block);
    CSummaryContainer summaries;
    summaries.m_nCount = ZENIT::ZRL::GENERIC::DecodeFixed32(block.binData.GetData());
    summaries.m_binData = std::move(block.binRest);
    return summaries;
  }

  bScanned = true;
  CSummaryContainer summaries;
  summaries.m_bCollected = true;
  const CSearchOptions single = SummaryBlocksKey(key);
  for (const auto& pSession : m_vecSessions) {
    for (uint32_t nHandle = pSession->FindFirst(single, nPosition, nUniqueID); nHandle != 0;
         nHandle = pSession->FindNext(single, nHandle, nPosition, nUniqueID)) {
      SDataBlock block;
      pSession->ReadDataBlockByID(nUniqueID, block);
      summaries.m_binData << block.binData;
      ++summaries.m_nCount;
    }
  }
  return summaries;
}

void CTamrel::VisitSummaryContainer(const CSearchOptions& key, bool bKeep, bool& bBuiltByScan,
                                   const std::function<void(uint32_t, const CBinary&)>& fn) {
  const CSharedUse use(m_lock);
  const std::lock_guard guard(m_mutexSummaries);
  bBuiltByScan = false;
  auto it = m_mapSummaries.find(key);
  if (it == m_mapSummaries.end()) {
    bool bScanned = false;
    CSummaryContainer built = BuildSummaryContainer(key, bScanned);
    bBuiltByScan = bScanned && built.m_nCount > 0;
    // A writing container keeps every answer: blocks it adds are taken up into them.
    if (!bKeep && !IsWritable()) {
      fn(built.m_nCount, built.m_binData);
      return;
    }
    it = m_mapSummaries.emplace(key, std::move(built)).first;
  }
  fn(it->second.m_nCount, it->second.m_binData);
}

CBinary CTamrel::GetSummaryContainer(const CSearchOptions& key, bool& bBuiltByScan) {
  CBinary binAnswer;
  VisitSummaryContainer(key, true, bBuiltByScan, [&](uint32_t nCount, const CBinary& binSummaries) {
    binAnswer.Reserve(8 + binSummaries.GetSize());
    binAnswer << ZENIT::ZRL::GENERIC::MagicCArray() << nCount;
    if (!binSummaries.IsEmpty()) binAnswer.Append(binSummaries.GetData(), binSummaries.GetSize());
  });
  return binAnswer;
}

void CTamrel::AddToSummaries(int32_t nType, uint32_t nAttributes,
                             const std::array<OptionalLong, OPTION_COUNT>& arrOptions, const CBinary& binData) {
  const std::lock_guard guard(m_mutexSummaries);
  CDirectory::DirEntry entry;
  entry.m_nType = nType;
  entry.m_nAttributes = nAttributes;
  entry.SetOptions(arrOptions);
  for (auto& [key, summaries] : m_mapSummaries) {
    if (!summaries.m_bCollected || key.m_nType != nType || !CDirectory::Matches(SummaryBlocksKey(key), entry))
      continue;
    summaries.m_binData << binData;
    ++summaries.m_nCount;
  }
}

}  // namespace Tamrel
