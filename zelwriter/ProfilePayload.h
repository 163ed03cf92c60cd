#pragma once

#include <cstdint>
#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"

namespace ZENIT::ZELWRITER {

// The profile payload of a spectrum, data item 2010: one intensity per data point, the masses
// following from the point index through the ion trap calibration (mass of point k = (first
// index + k) / points per unit). Layout:
//   header, 24 words: word 0 = total payload size, word 1 = format (0x80030001 zero-run coded,
//   0 plain), word 12 = gap, word 18 = points per unit, word 20 = first point index, word 21 =
//   last point index (first + count - 1); the other words are 0;
//   gap: m_nGap bytes of filler, so the intensities start at byte 96 + gap;
//   plain: one signed 32-bit intensity per point;
//   zero-run coded: a word v >= 0 is the intensity of the current point, which then advances by
//   one; a word v < 0 gives points up to (not including) the absolute index -v intensity 0.
//   Trailing zeros are left out, single zeros written as they are.
// Encode throws std::invalid_argument for points per unit <= 0, a gap that is not a multiple of
// 4, and, when zero-run coding, for a negative intensity or a negative first index (neither has
// a coded form), or an index range beyond 32 bits.
class CProfilePayload {
public:
  int32_t m_nPointsPerUnit = 1;
  int32_t m_nFirstIndex = 0;
  std::vector<int32_t> m_vecIntensities;
  bool m_bZeroRun = false;
  uint32_t m_nGap = 0;

  ZRL::GENERIC::CBinary Encode() const;

  // The coded words of the intensities, starting at absolute point index nFirstIndex.
  static std::vector<int32_t> ZeroRunCode(const std::vector<int32_t>& vecIntensities,
                                          int32_t nFirstIndex);
};

}  // namespace ZENIT::ZELWRITER
