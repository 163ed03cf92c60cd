#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"

namespace ZENIT::ZELWRITER {

// One spectrum summary record, the payload of a summary block. Which fields reach the wire
// depends on the summary format tag; the layout, field by field (4 bytes each unless noted):
//   1  retention time ticks (low 32 bits; the whole value for formats 1 to 3)    always
//   2  acquisition detail                                                        always
//   3  spectrum number                                                           format >= 2
//   4  four acquisition details                                                  format >= 2
//   5  one acquisition detail                                                    format 2 only
//   6  acquisition detail                                                        format >= 3
//   7  ticks, low 32 bits                                                        format >= 3
//   8  ticks, high 32 bits                                                       format >= 3
//   9  acquisition detail                                                        format >= 3
//  10  precursors: CBinary of single-precision floats                           format >= 3
//  11  a second CBinary of acquisition details                                   format >= 3
// Formats compare as signed 32-bit values, so 0 is the newest. EncodeTo throws
// std::invalid_argument for a tag that is none of the five, and for ticks above 32 bits in the
// formats before 4, whose readers take the ticks from field 1.
class CSpectrumSummary {
public:
  uint64_t m_nTicks = 0;
  uint32_t m_nSpectrumNumber = 0;
  std::vector<float> m_vecPrecursors;
  // Details that readers skip; filled with acquisition facts so that a reader that takes them
  // for something else shows wrong numbers rather than zeros.
  uint32_t m_nDetail2 = 0;
  std::array<uint32_t, 4> m_arnDetails4 = {};
  uint32_t m_nDetail5 = 0;
  uint32_t m_nDetail6 = 0;
  uint32_t m_nDetail9 = 0;
  ZRL::GENERIC::CBinary m_binDetails11;

  void EncodeTo(ZRL::GENERIC::CBinary& binary, uint32_t nFormat) const;
  ZRL::GENERIC::CBinary Encode(uint32_t nFormat) const;
};

// Whether nFormat is one of the five summary format tags.
bool IsSummaryFormat(uint32_t nFormat) noexcept;
// a >= b in the signed order readers use.
bool SummaryFormatAtLeast(uint32_t nFormat, uint32_t nAtLeast) noexcept;

}  // namespace ZENIT::ZELWRITER
