/*
 * Builds one profile payload as a header of words, then m_nGap filler bytes, then the intensity
 * words. Encode checks the settings and the index range before anything else. When m_bZeroRun is
 * set, it codes the intensities through ZeroRunCode. It sizes the payload from the stored word
 * count, fills the header and appends header, gap and words in that order.
 */
#include "zelwriter/ProfilePayload.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "zelwriter/PayloadHeader.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {

using ZRL::GENERIC::CBinary;

namespace {

// Filler of the gap before the intensities: not zeros, so that a reader that ignores the gap
// word reads visibly wrong intensities.
constexpr uint8_t GAP_FILLER = 0xEE;

}  // namespace

std::vector<int32_t> CProfilePayload::ZeroRunCode(const std::vector<int32_t>& vecIntensities,
                                                  int32_t nFirstIndex) {
  // A negative first index is refused so that each skip word, -(first + q) with q >= 2, is
  // strictly negative and can never be mistaken for an intensity or a zero.
  if (nFirstIndex < 0)
    throw std::invalid_argument("zero-run coding needs a first point index >= 0, not " +
                                std::to_string(nFirstIndex));
  const size_t nCount = vecIntensities.size();
  // The largest index a skip word can name is first + count - 1, so this check also keeps every
  // negated skip word within int32.
  if (static_cast<int64_t>(nFirstIndex) + static_cast<int64_t>(nCount) - 1 >
      std::numeric_limits<int32_t>::max())
    throw std::invalid_argument("the profile's point indices do not fit 32 bits");
  std::vector<int32_t> vecWords;
  size_t p = 0;
  while (p < nCount) {
    const int32_t nValue = vecIntensities[p];
    if (nValue < 0)
      throw std::invalid_argument("zero-run coding cannot store the negative intensity " +
                                  std::to_string(nValue) + " at point " + std::to_string(p));
    if (nValue != 0) {
      vecWords.push_back(nValue);
      ++p;
      continue;
    }
    // Example, first index 100, intensities 5,0,0,0,7,0,9,0,0, gives the words 5, -104, 7, 0, 9.
    // The run at points 1 to 3 becomes -104, the lone zero stays 0, and the trailing run is
    // dropped.
    size_t q = p + 1;
    while (q < nCount && vecIntensities[q] == 0) ++q;
    if (q == nCount) break;  // readers fill the points after the last word with 0
    if (q - p == 1) {
      vecWords.push_back(0);  // a skip word would cost the same
    } else {
      // The skip word names the absolute index of the next stored point.
      vecWords.push_back(-static_cast<int32_t>(static_cast<int64_t>(nFirstIndex) + q));
    }
    p = q;
  }
  return vecWords;
}

CBinary CProfilePayload::Encode() const {
  if (m_nPointsPerUnit <= 0)
    throw std::invalid_argument("points per unit must be positive, not " +
                                std::to_string(m_nPointsPerUnit));
  if (m_nGap % 4 != 0)
    throw std::invalid_argument("the gap before the intensities must be whole words");
  const int64_t nLastIndex = static_cast<int64_t>(m_nFirstIndex) +
                             static_cast<int64_t>(m_vecIntensities.size()) - 1;
  if (nLastIndex > std::numeric_limits<int32_t>::max() ||
      nLastIndex < std::numeric_limits<int32_t>::min())
    throw std::invalid_argument("the profile's point indices do not fit 32 bits");

  const std::vector<int32_t> vecWords =
      m_bZeroRun ? ZeroRunCode(m_vecIntensities, m_nFirstIndex) : std::vector<int32_t>{};
  const std::vector<int32_t>& vecStored = m_bZeroRun ? vecWords : m_vecIntensities;
  // Size in bytes is the header, the gap and 4 per stored word; with zero-run coding that is the
  // coded word count, not the point count.
  const size_t nTotal = PAYLOAD_HEADER_SIZE + m_nGap + 4 * vecStored.size();
  if (nTotal > std::numeric_limits<uint32_t>::max())
    throw std::invalid_argument("the profile is too large for one payload");

  CPayloadHeader header;
  header.SetWord(PROFILE_WORD_TOTAL_SIZE, static_cast<uint32_t>(nTotal));
  header.SetWord(PROFILE_WORD_FORMAT, m_bZeroRun ? PROFILE_FORMAT_ZERO_RUN : PROFILE_FORMAT_PLAIN);
  header.SetWord(PROFILE_WORD_DATA_GAP, m_nGap);
  header.SetSigned(PROFILE_WORD_POINTS_PER_UNIT, m_nPointsPerUnit);
  header.SetSigned(PROFILE_WORD_FIRST_INDEX, m_nFirstIndex);
  // The last index comes from the full intensity count, not from the stored words, which is how
  // readers know how many trailing zeros to restore.
  header.SetSigned(PROFILE_WORD_LAST_INDEX, static_cast<int32_t>(nLastIndex));

  CBinary binary;
  binary.Reserve(nTotal);
  header.AppendTo(binary);
  for (uint32_t i = 0; i < m_nGap; ++i) binary << GAP_FILLER;
  for (int32_t nWord : vecStored) binary << nWord;
  return binary;
}

}  // namespace ZENIT::ZELWRITER
