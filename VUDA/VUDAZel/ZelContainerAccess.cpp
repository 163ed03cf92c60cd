#include "VUDA/VUDAZel/ZelContainerAccess.h"

#include <stdexcept>
#include <vector>

#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"

namespace ZENIT::VUDA::READ {

using Tamrel::CTamrel;
using Tamrel::OptionalLong;
using ZRL::GENERIC::CBinary;

namespace {

constexpr uint32_t COLLECTION_COUNT_SIZE = 4;

// The collection block type that holds all summaries of a summary type at once.
int32_t CollectionTypeOf(int32_t nSummaryType) {
  switch (nSummaryType) {
    case Tamrel::DATABLOCK_OLD_LINESPECQUICK: return Tamrel::DATABLOCK_OLD_LINESPECQUICKCOLLECTION;
    case Tamrel::DATABLOCK_OLD_SCANSPECQUICK: return Tamrel::DATABLOCK_OLD_SCANSPECQUICKCOLLECTION;
    case Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY: return Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY_COLLECTION;
    default: throw std::logic_error("no summary collection for block type " + std::to_string(nSummaryType));
  }
}

bool IsOldSummaryType(int32_t nType) {
  return nType == Tamrel::DATABLOCK_OLD_LINESPECQUICK || nType == Tamrel::DATABLOCK_OLD_SCANSPECQUICK;
}

CTamrel::CSearchOptions CollectionKey(const CTamrel::CSearchOptions& key) {
  CTamrel::CSearchOptions collection = key;
  collection.m_nType = CollectionTypeOf(key.m_nType);
  if (IsOldSummaryType(key.m_nType))
    for (int i = 1; i < Tamrel::OPTION_COUNT; ++i) collection.SetOption(i, OptionalLong::Absent());
  return collection;
}

}  // namespace

CSharedTamrel AcquireContainer(const std::string& strFilePath) {
  // Each analysis opens its own container until the process-wide container list hands them out.
  return std::make_shared<CTamrel>(strFilePath, true);
}

CTamrel::CSearchOptions SummaryBlocksKey(const CTamrel::CSearchOptions& key) {
  if (IsOldSummaryType(key.m_nType)) return key;
  CTamrel::CSearchOptions blocks = key;
  blocks.SetOption(2, OptionalLong::Wildcard());  // option 3 holds the spectrum
  return blocks;
}

CBinary GetSummaryContainer(const CTamrel& tamrel, const CTamrel::CSearchOptions& key) {
  CBinary binAnswer;
  binAnswer << ZRL::GENERIC::MagicCArray();
  const std::vector<uint32_t> vecCollections = tamrel.FindUniqueIDs(CollectionKey(key));
  if (!vecCollections.empty()) {
    const CBinary binCollection = tamrel.ReadDataBlock(vecCollections.front()).binData;
    ZRL::GENERIC::CBinaryReader reader(binCollection);
    uint32_t nCount = 0;
    reader >> nCount;
    binAnswer << nCount;
    if (binCollection.GetSize() > COLLECTION_COUNT_SIZE)
      binAnswer.Append(binCollection.GetData() + COLLECTION_COUNT_SIZE,
                       binCollection.GetSize() - COLLECTION_COUNT_SIZE);
    return binAnswer;
  }
  const std::vector<uint32_t> vecIds = tamrel.FindUniqueIDs(SummaryBlocksKey(key));
  binAnswer << static_cast<uint32_t>(vecIds.size());
  for (uint32_t nId : vecIds) binAnswer << tamrel.ReadDataBlock(nId).binData;
  return binAnswer;
}

}  // namespace ZENIT::VUDA::READ
