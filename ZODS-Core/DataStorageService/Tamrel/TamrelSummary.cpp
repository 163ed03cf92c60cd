// CTamrel's summary answers: all summaries of a key in one buffer, from a collection block or
// collected from single blocks, cached per key.

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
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

CTamrel::CSummaryContainer CTamrel::BuildSummaryContainer(const CSearchOptions& key, bool& bScanned,
                                                          const std::function<void(const CBinary&)>* pSink) const {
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
      if (pSink != nullptr) (*pSink)(block.binData);
      else summaries.m_binData << block.binData;
      ++summaries.m_nCount;
    }
  }
  return summaries;
}

CBinary CTamrel::GetSummaryContainer(const CSearchOptions& key, bool& bBuiltByScan) {
  const CSharedUse use(m_lock);
  const std::lock_guard guard(m_mutexSummaries);
  bBuiltByScan = false;
  auto it = m_mapSummaries.find(key);
  if (it == m_mapSummaries.end()) {
    bool bScanned = false;
    CSummaryContainer built = BuildSummaryContainer(key, bScanned);
    bBuiltByScan = bScanned && built.m_nCount > 0;
    it = m_mapSummaries.emplace(key, std::move(built)).first;
  }
  const CSummaryContainer& summaries = it->second;
  CBinary binAnswer;
  binAnswer.Reserve(8 + summaries.m_binData.GetSize());
  binAnswer << ZENIT::ZRL::GENERIC::MagicCArray() << summaries.m_nCount;
  if (!summaries.m_binData.IsEmpty()) binAnswer.Append(summaries.m_binData.GetData(), summaries.m_binData.GetSize());
  return binAnswer;
}

uint32_t CTamrel::VisitSummaries(const CSearchOptions& key, bool bKeep, const std::function<void(const CBinary&)>& fnEach) {
  const CSharedUse use(m_lock);
  const std::lock_guard guard(m_mutexSummaries);
  // A writing container keeps every answer: blocks it adds are taken up into them.
  const bool bCache = bKeep || IsWritable();
  auto it = m_mapSummaries.find(key);
  CSummaryContainer streamed;
  const CSummaryContainer* pSummaries = nullptr;
  if (it != m_mapSummaries.end()) {
    pSummaries = &it->second;
  } else if (bCache) {
    bool bScanned = false;
    pSummaries = &m_mapSummaries.emplace(key, BuildSummaryContainer(key, bScanned)).first->second;
  } else {
    bool bScanned = false;
    streamed = BuildSummaryContainer(key, bScanned, &fnEach);
    // Collected from single blocks, they have been handed out; a collection block's are below.
    if (bScanned) return streamed.m_nCount;
    pSummaries = &streamed;
  }
  if (pSummaries->m_nCount == 0) return 0;
  // The count of a collection block is stored data: a count beyond its bytes fails as the
  // summaries run out, also when there are none (the answer's form, which a reader can hold).
  CBinary binNone;
  if (pSummaries->m_binData.IsEmpty()) binNone << ZENIT::ZRL::GENERIC::MagicCArray() << pSummaries->m_nCount;
  ZENIT::ZRL::GENERIC::CBinaryReader reader(pSummaries->m_binData.IsEmpty() ? binNone : pSummaries->m_binData);
  if (pSummaries->m_binData.IsEmpty()) {
    uint32_t nCount = 0;
    reader >> ZENIT::ZRL::GENERIC::MagicCArray() >> nCount;
  }
  for (uint32_t i = 0; i < pSummaries->m_nCount; ++i) {
    CBinary binSummary;
    reader >> binSummary;
    fnEach(binSummary);
  }
  return pSummaries->m_nCount;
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
