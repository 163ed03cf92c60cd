#pragma once

#include <vector>

#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"

namespace ZENIT::VUDA::READ {

// A stored record decoded from the payload of its block. Foundation failures (code 20 for an
// empty payload, 21 short, 22 wrong magic) and container failures propagate.
template <class TRecord>
TRecord ReadRecord(const Tamrel::CTamrel& tamrel, uint32_t nUniqueID) {
  const Tamrel::CTamrel::SDataBlock block = tamrel.ReadDataBlock(nUniqueID);
  ZRL::GENERIC::CBinaryReader reader(block.binData);
  TRecord record;
  record.ReadFrom(reader);
  return record;
}

// The one analysis record of the container; it must exist and be unique.
Tamrel::CAnalysisDataEntry ReadAnalysisRecord(const Tamrel::CTamrel& tamrel);

// A present option value from an unsigned record field; options are stored as their bits.
inline Tamrel::OptionalLong OptionOf(uint32_t nValue) {
  return Tamrel::OptionalLong(static_cast<int32_t>(nValue));
}

}  // namespace ZENIT::VUDA::READ
