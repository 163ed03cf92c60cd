#pragma once

#include <cstdint>

#include "VUDA/VUDAZel/ZelSpectrumIndexEntry.h"

namespace ZENIT::ZRL::GENERIC {
class CBinary;
}  // namespace ZENIT::ZRL::GENERIC

namespace ZENIT::VUDA::READ {

// Decodes one spectrum summary record of summary format nFormat into the summary fields of an
// index entry: retention time, spectrum number, precursors and the summary-complete flag. The
// other fields of the entry are left alone. Layout, 4 bytes a field unless noted:
//   ticks (32 bit) | skip                                               always
//   spectrum number | 4 skipped values                                  format >= 2
//   skipped value                                                       format 2 only
//   skip | ticks low | ticks high | skip | precursors: CBinary of
//   float32 | skipped CBinary                                           format >= 3
// Formats before 4 take the ticks from the first field, later ones the 64-bit value. A record
// without a number field is numbered by its position. A record shorter than its format, or a
// CBinary count beyond the record, throws CZrlSuppException 20 or 21 without reading past it.
void DecodeSummaryRecord(const ZRL::GENERIC::CBinary& binSummary, int32_t nFormat, uint32_t nPosition,
                         SZelSpectrumIndexEntry& entry);

}  // namespace ZENIT::VUDA::READ
