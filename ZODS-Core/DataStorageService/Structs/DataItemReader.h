#pragma once

#include <cstdint>

#include "ZRL/ZRLGeneric/Binary.h"

namespace Tamrel {

class CTamrel;

// Where one data item of a spectrum (or of the whole analysis, spectrum 0) is stored.
struct SDataItemKey {
  uint32_t m_nOwnerIdLow = 0;   // the analysis ID
  uint32_t m_nOwnerIdHigh = 0;
  uint32_t m_nSpectrum = 0;     // the spectrum number, option 3 of the spectrum's blocks
  uint32_t m_nItem = 0;         // ITEM_... of StructsConstants.h
  uint32_t m_nModuleKey = 0;
};

// The payload of a data item: the DATABLOCK_ANALYSIS_DATA_DATA block keyed by all five values,
// else the older block type that held the item before such blocks existed (keyed by module and,
// for spectra, spectrum; results by owner and spectrum). No block at all gives an empty payload;
// container failures (a block that cannot be read, two blocks for one key) propagate.
ZENIT::ZRL::GENERIC::CBinary ReadDataItem(const CTamrel& tamrel, const SDataItemKey& key);
// The unique ID of the block ReadDataItem would read, 0 when there is none; nothing is read.
uint32_t FindDataItem(const CTamrel& tamrel, const SDataItemKey& key);

}  // namespace Tamrel
