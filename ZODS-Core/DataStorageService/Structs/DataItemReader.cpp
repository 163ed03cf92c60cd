/*
 * Finds a data item of a spectrum or of an analysis in the container. It first tries the
 * DATABLOCK_ANALYSIS_DATA_DATA block keyed by all five key values. For five item kinds only, it
 * then tries the older block type that held the item. FindDataItem and ReadDataItem try the same
 * two keys in the same order, so the ID one returns is the block the other reads.
 */
#include "ZODS-Core/DataStorageService/Structs/DataItemReader.h"

#include <array>

#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::CBinary;

namespace {

// The search takes signed options, so a u32 above INT32_MAX keeps its bits and turns negative:
// 0xFFFFFFFF becomes -1.
OptionalLong Present(uint32_t nValue) { return OptionalLong(static_cast<int32_t>(nValue)); }

// The key of the block that holds an item.
CTamrel::CSearchOptions ModernKey(const SDataItemKey& key) {
  return CTamrel::CSearchOptions(DATABLOCK_ANALYSIS_DATA_DATA,
                                 {Present(key.m_nOwnerIdLow), Present(key.m_nOwnerIdHigh), Present(key.m_nSpectrum),
                                  Present(key.m_nItem), Present(key.m_nModuleKey)});
}

// The key of the older block that holds an item; false when the item has none.
bool FallbackKey(const SDataItemKey& key, CTamrel::CSearchOptions& search) {
  const OptionalLong none;
  // Item kinds other than these five have no older block; they give false, which ends the search.
  switch (key.m_nItem) {
    case ITEM_SUMMARY_FORMAT:
      search = CTamrel::CSearchOptions(DATABLOCK_OLD_GLOBALDATA, {Present(key.m_nModuleKey), none, none, none, none});
      return true;
    case ITEM_VARIABLE_TABLE:
      search = CTamrel::CSearchOptions(DATABLOCK_OLD_VARTABLE, {Present(key.m_nModuleKey), none, none, none, none});
      return true;
    case ITEM_LINE_SPECTRUM:
      search = CTamrel::CSearchOptions(DATABLOCK_OLD_LINESPEC,
                                       {Present(key.m_nModuleKey), Present(key.m_nSpectrum), none, none, none});
      return true;
    case ITEM_PROFILE_SPECTRUM:
      search = CTamrel::CSearchOptions(DATABLOCK_OLD_SCANSPEC,
                                       {Present(key.m_nModuleKey), Present(key.m_nSpectrum), none, none, none});
      return true;
    case ITEM_RESULT:
      search = CTamrel::CSearchOptions(DATABLOCK_DS_RESULT, {Present(key.m_nOwnerIdLow), Present(key.m_nOwnerIdHigh),
                                                             Present(key.m_nSpectrum), none, none});
      return true;
    default:
      return false;
  }
}

}  // namespace

uint32_t FindDataItem(const CTamrel& tamrel, const SDataItemKey& key) {
  const uint32_t nId = tamrel.FindUniqueID(ModernKey(key), false);
  // 0 is the look-up's answer for no block, so the older key is tried only then.
  if (nId != 0) return nId;
  CTamrel::CSearchOptions fallback;
  if (!FallbackKey(key, fallback)) return 0;
  return tamrel.FindUniqueID(fallback, false);
}

CBinary ReadDataItem(const CTamrel& tamrel, const SDataItemKey& key) {
  // Found and read in one look-up of the key, as every spectrum's arrays and values are.
  CTamrel::SDataBlock block;
  // A false from ReadDataBlock means no block has the key, so only then is the older key tried.
  // Without either block the payload is empty.
  if (tamrel.ReadDataBlock(ModernKey(key), block)) return std::move(block.binData);
  CTamrel::CSearchOptions fallback;
  if (FallbackKey(key, fallback) && tamrel.ReadDataBlock(fallback, block)) return std::move(block.binData);
  return {};
}

}  // namespace Tamrel
