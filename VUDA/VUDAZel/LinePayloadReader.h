#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "VUDA/VUDAZel/PayloadFormat.h"
#include "VUDA/VUDAZel/PayloadView.h"
#include "ZRL/ZRLGeneric/Binary.h"

namespace ZENIT::VUDA::ZEL {

// One (variable ID, value) pair of a spectrum's values sub-record; the 4 value bytes are a float
// or a 32-bit integer as the variable's description says.
struct SVariableValuePair {
  uint32_t nVariableId = 0;
  uint32_t nBits = 0;
};

// The line payload of one spectrum (data item 2000): header words, then at word 2 a tagged area
// of word 8 bytes holding sub-records (16-bit length of the whole sub-record, 16-bit tag, body),
// then directly after the area word 14 peaks of two floats (mass, intensity).
// Each part is read when asked for and checked then: the area must lie inside the payload, every
// sub-record the walk passes inside the area and able to hold its own head, every field inside
// its sub-record, the peaks inside the payload. A part that does not is rejected through the
// view (CVUDAZrlException); parts not asked for are never read. Borrows the payload's bytes.
class CLinePayloadReader {
public:
  CLinePayloadReader(const ZRL::GENERIC::CBinary& binPayload, const char* szOperation,
                     const char* szSourceUnit) noexcept
      : m_view(binPayload, szOperation, szSourceUnit) {}

  float GetXMin() const { return m_view.FloatWord(LINE_WORD_X_MIN); }
  float GetXMax() const { return m_view.FloatWord(LINE_WORD_X_MAX); }
  // Seconds: ticks x 64 us less the scan timing correction, with the acquisition's
  // single-precision constants.
  double GetRetentionTime() const;
  // The masses of the precursor sub-record (tag 10) in stored order, widened; empty without one,
  // for an unknown form or a count that is not positive.
  std::vector<double> GetPrecursors() const;
  // The pairs of the values sub-record (tag 8) in stored order; empty without one.
  std::vector<SVariableValuePair> GetVariableValues() const;
  // Replaces both vectors by the peaks in stored order, masses through the calibrator.
  void DecodePeaks(std::vector<double>& vecMass, std::vector<double>& vecIntensity) const;

private:
  struct SSubRecord {
    uint64_t nStart = 0;
    uint64_t nLength = 0;
  };
  // The first sub-record with the tag, if the walk reaches one.
  std::optional<SSubRecord> FindSubRecord(uint16_t nTag) const;
  // Throws unless nLength bytes at nOffset of the sub-record lie inside it.
  void RequireInside(const SSubRecord& record, uint64_t nOffset, uint64_t nLength,
                     const char* szWhat) const;
  uint64_t GetAreaEnd() const;

  CPayloadView m_view;
};

}  // namespace ZENIT::VUDA::ZEL
