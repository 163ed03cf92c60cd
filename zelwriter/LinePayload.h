#pragma once

#include <cstdint>
#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"

namespace ZENIT::ZELWRITER {

// A value of one variable in a spectrum's values sub-record: the variable's ID and its 4 stored
// bytes, a float or a 32-bit integer as the variable's description says.
struct SVariableValue {
  uint32_t nVariableId = 0;
  uint32_t nBits = 0;  // the stored bytes; see FromFloat / FromInteger

  static SVariableValue FromFloat(uint32_t nId, float fValue);
  static SVariableValue FromInteger(uint32_t nId, int32_t nValue);
  bool operator==(const SVariableValue&) const = default;
};

// One sub-record of a line payload's tagged area: a tag and the bytes after the 4-byte
// length/tag head.
struct SSubRecord {
  uint16_t nTag = 0;
  ZRL::GENERIC::CBinary binBody;
};

// Precursor sub-record (tag 10). Short form: up to four floats at bytes 8..23, ended by the
// first 0.0; long form: signed count at byte 12, the floats from byte 16. Throws
// std::invalid_argument for masses the form cannot carry (more than four, or a 0.0 that would
// end the short list early) and for a list too long for a sub-record.
SSubRecord MakePrecursorSubRecord(const std::vector<float>& vecMasses, uint16_t nForm);
// Values sub-record (tag 8): count at byte 8, then (ID, value) pairs of 8 bytes from byte 12.
SSubRecord MakeVariableValuesSubRecord(const std::vector<SVariableValue>& vecValues);
// A sub-record of acquisition details that readers skip (tag 3, 8 bytes of body).
SSubRecord MakeScanInfoSubRecord(uint32_t nScanId, uint32_t nFlags);

// The line (peak list) payload of a spectrum, data item 2000. Layout:
//   header, 24 words: word 2 = offset of the tagged area (96), word 8 = its length, word 9 =
//   ticks (low 32 bits), words 10/11 = X minimum/maximum (float), word 14 = peak count, words
//   17/18 = scan timing factors A and B (float); the other words are 0;
//   tagged area: the sub-records in the given order;
//   peaks: (mass, intensity) single-precision pairs.
// Encode throws std::invalid_argument for a sub-record shorter than 12 or longer than 65535
// bytes (readers would skip or misread it).
class CLinePayload {
public:
  struct SPeak {
    float fMass = 0.0f;
    float fIntensity = 0.0f;
  };

  uint64_t m_nTicks = 0;
  float m_fXMin = 0.0f;
  float m_fXMax = 0.0f;
  float m_fScanFactorA = 0.0f;
  float m_fScanFactorB = 0.0f;
  std::vector<SSubRecord> m_vecSubRecords;
  std::vector<SPeak> m_vecPeaks;

  ZRL::GENERIC::CBinary Encode() const;
};

}  // namespace ZENIT::ZELWRITER
