/*
 * Writes one spectrum summary record for one of five format tags, adding groups of fields as the
 * tag rises in the signed order. A tag it does not know, or ticks the older formats cannot hold,
 * is refused before anything is written.
 */
#include "zelwriter/SpectrumSummary.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {

using ZRL::GENERIC::CBinary;

bool IsSummaryFormat(uint32_t nFormat) noexcept {
  return nFormat == SUMMARY_FORMAT_1 || nFormat == SUMMARY_FORMAT_2 ||
         nFormat == SUMMARY_FORMAT_3 || nFormat == SUMMARY_FORMAT_4 || nFormat == SUMMARY_FORMAT_0;
}

bool SummaryFormatAtLeast(uint32_t nFormat, uint32_t nAtLeast) noexcept {
  return static_cast<int32_t>(nFormat) >= static_cast<int32_t>(nAtLeast);
}

void CSpectrumSummary::EncodeTo(CBinary& binary, uint32_t nFormat) const {
  if (!IsSummaryFormat(nFormat)) {
    char szText[64];
    std::snprintf(szText, sizeof szText, "unknown summary format 0x%08X", nFormat);
    throw std::invalid_argument(szText);
  }
  const auto nLow = static_cast<uint32_t>(m_nTicks);
  const auto nHigh = static_cast<uint32_t>(m_nTicks >> 32);
  // Example: 2^32 ticks gives nHigh = 1, which is accepted only from format 4 on. Both checks run
  // before the first write, so a throw leaves binary as it was.
  if (nHigh != 0 && !SummaryFormatAtLeast(nFormat, SUMMARY_FORMAT_4))
    throw std::invalid_argument("retention time of spectrum " + std::to_string(m_nSpectrumNumber) +
                                " needs 64-bit ticks, which summary formats before 4 cannot hold");

  binary << nLow << m_nDetail2;
  if (!SummaryFormatAtLeast(nFormat, SUMMARY_FORMAT_2)) return;
  binary << m_nSpectrumNumber;
  for (uint32_t nDetail : m_arnDetails4) binary << nDetail;
  if (nFormat == SUMMARY_FORMAT_2) binary << m_nDetail5;
  if (!SummaryFormatAtLeast(nFormat, SUMMARY_FORMAT_3)) return;
  // Formats 3 and up carry the ticks a second time, split into low and high words after field 6.
  binary << m_nDetail6 << nLow << nHigh << m_nDetail9;
  CBinary binPrecursors;
  for (float fMass : m_vecPrecursors) binPrecursors << fMass;
  binary << binPrecursors << m_binDetails11;
}

CBinary CSpectrumSummary::Encode(uint32_t nFormat) const {
  CBinary binary;
  EncodeTo(binary, nFormat);
  return binary;
}

}  // namespace ZENIT::ZELWRITER
