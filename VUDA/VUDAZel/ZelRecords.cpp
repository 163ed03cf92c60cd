/*
 * Finds the container's one analysis block and decodes its payload as the analysis record; lookup
 * and decoding failures propagate.
 */
#include "VUDA/VUDAZel/ZelRecords.h"

namespace ZENIT::VUDA::READ {

Tamrel::CAnalysisDataEntry ReadAnalysisRecord(const Tamrel::CTamrel& tamrel) {
  const uint32_t nId = tamrel.FindUniqueID(Tamrel::CTamrel::CSearchOptions::ForType(Tamrel::DATABLOCK_DS_ANALYSIS), true);
  return ReadRecord<Tamrel::CAnalysisDataEntry>(tamrel, nId);
}

}  // namespace ZENIT::VUDA::READ
