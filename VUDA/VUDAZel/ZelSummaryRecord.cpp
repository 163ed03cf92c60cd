/*
 * Reads one spectrum summary record field by field into an index entry. The reader moves strictly
 * forward, so every field before a wanted one must be read or skipped in order. The record's
 * format decides which fields exist. The tick count, from the 32-bit or 64-bit field, is scaled by
 * SECONDS_PER_TICK into the retention time in seconds.
 */
#include "VUDA/VUDAZel/ZelSummaryRecord.h"


#include "platform/StdCompat.h"
#include "VUDA/VUDAZel/ZelConstants.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/Coding.h"

namespace ZENIT::VUDA::READ {

using ZRL::GENERIC::CBinary;
using ZRL::GENERIC::CBinaryReader;

namespace {

// Reads whole 4-byte values, so a count that is not a multiple of 4 is rounded up: a count of 6
// reads two values, 8 bytes.
void Skip(CBinaryReader& reader, uint32_t nBytes) {
  uint32_t nIgnored = 0;
  for (uint32_t n = 0; n < nBytes; n += sizeof nIgnored) reader >> nIgnored;
}

// Single-precision values, widened, in stored order; trailing bytes short of a value are ignored.
std::vector<double> DecodePrecursors(const CBinary& binPrecursors) {
  std::vector<double> vecPrecursors;
  // Integer division ignores a partial trailing value: with a value size s, 2s + 1 bytes give two
  // values.
  const size_t nCount = binPrecursors.GetSize() / PRECURSOR_FLOAT_SIZE;
  if (nCount == 0) return vecPrecursors;  // an empty CBinary has no data to point at
  vecPrecursors.reserve(nCount);
  const uint8_t* pData = binPrecursors.GetData();
  for (size_t i = 0; i < nCount; ++i)
    vecPrecursors.push_back(PLATFORM::BitCast<float>(ZRL::GENERIC::DecodeFixed32(pData + i * PRECURSOR_FLOAT_SIZE)));
  return vecPrecursors;
}

}  // namespace

void DecodeSummaryRecord(const CBinary& binSummary, int32_t nFormat, uint32_t nPosition,
                         SZelSpectrumIndexEntry& entry) {
  CBinaryReader reader(binSummary);
  uint32_t nTicks32 = 0;
  reader >> nTicks32;
  Skip(reader, SUMMARY_SKIP_FIELD_2);
  // Formats without a number field use the record's position as the spectrum number.
  uint32_t nNumber = nPosition;
  if (nFormat >= SUMMARY_FORMAT_2) {
    reader >> nNumber;
    Skip(reader, SUMMARY_SKIP_FIELD_4);
  }
  if (nFormat == SUMMARY_FORMAT_2) Skip(reader, SUMMARY_SKIP_FIELD_5);
  uint64_t nTicks = nTicks32;
  std::vector<double> vecPrecursors;
  if (nFormat >= SUMMARY_FORMAT_3) {
    uint32_t nTicksLow = 0, nTicksHigh = 0;
    CBinary binPrecursors, binIgnored;
    Skip(reader, SUMMARY_SKIP_FIELD_6);
    // Formats 3 read the 64-bit ticks as well, only to reach the precursors behind them; they keep
    // the 32-bit ticks.
    reader >> nTicksLow >> nTicksHigh;
    Skip(reader, SUMMARY_SKIP_FIELD_9);
    reader >> binPrecursors >> binIgnored;
    // High word shifted above the low word: high 1 and low 5 give 4294967301 ticks.
    if (nFormat >= SUMMARY_FORMAT_4) nTicks = (static_cast<uint64_t>(nTicksHigh) << 32) | nTicksLow;
    vecPrecursors = DecodePrecursors(binPrecursors);
  }
  entry.m_nSpectrumNumber = nNumber;
  entry.m_dRetentionTime = static_cast<double>(nTicks) * SECONDS_PER_TICK;
  entry.m_nPrecursorCount = static_cast<uint32_t>(vecPrecursors.size());
  entry.m_vecPrecursors = std::move(vecPrecursors);
  // Only format 4 and later count as final; earlier entries let the spectrum data replace
  // retention time and precursors from the line payload.
  entry.m_bSummaryComplete = nFormat >= SUMMARY_FORMAT_4;
}

}  // namespace ZENIT::VUDA::READ
