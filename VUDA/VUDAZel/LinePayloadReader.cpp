/*
 * Decodes parts of a line payload on demand through the bounds-checking view. Header words give
 * the retention time and the X range. A walk of the tagged area finds the precursor and variable
 * value sub-records, and the peak list is read from the area's end. Each offset taken from stored
 * bytes is checked against the region it must lie in before use, and a failed check rejects the
 * payload.
 */
#include "VUDA/VUDAZel/LinePayloadReader.h"

#include <string>

#include "platform/StdCompat.h"
#include "VUDA/VUDAZel/PayloadCalibrator.h"
#include "VUDA/VUDAZel/PayloadFormat.h"

namespace ZENIT::VUDA::ZEL {

double CLinePayloadReader::GetRetentionTime() const {
  const double dTicks = static_cast<double>(m_view.Word(LINE_WORD_TICKS));
  const double dXMin = m_view.FloatWord(LINE_WORD_X_MIN);
  const double dXMax = m_view.FloatWord(LINE_WORD_X_MAX);
  const double dFactorA = m_view.FloatWord(LINE_WORD_SCAN_FACTOR_A);
  const double dFactorB = m_view.FloatWord(LINE_WORD_SCAN_FACTOR_B);
  // For example, 1,000,000 ticks give about 64 s; with X range 2000, factor B 500 and factor A 1,
  // the correction is 2000*500*1e-6 = 1 s, so the result is about 63 s.
  return dTicks * LINE_SECONDS_PER_TICK -
         (dXMax - dXMin) * dFactorB * dFactorA * LINE_SCAN_CORRECTION_SCALE;
}

uint64_t CLinePayloadReader::GetAreaEnd() const {
  const uint64_t nOffset = m_view.Word(LINE_WORD_AREA_OFFSET);
  const uint64_t nLength = m_view.Word(LINE_WORD_AREA_LENGTH);
  // Only the throw matters here: it proves the area lies inside the payload. Both words are
  // 32-bit, so their 64-bit sum cannot wrap.
  m_view.Range(nOffset, nLength, "line payload: tagged area");
  return nOffset + nLength;
}

std::optional<CLinePayloadReader::SSubRecord> CLinePayloadReader::FindSubRecord(uint16_t nTag) const {
  const uint64_t nEnd = GetAreaEnd();
  uint64_t nStart = m_view.Word(LINE_WORD_AREA_OFFSET);
  // The margin means a sub-record starting within 8 bytes of the end is never looked at. For
  // example, with the area ending at 100, a start at 92 ends the walk.
  while (nStart + SUBRECORD_WALK_MARGIN < nEnd) {
    const uint64_t nLength = m_view.U16At(nStart, "line payload: sub-record length");
    // A zero length would never advance the walk, so it ends the search instead.
    if (nLength == 0) break;
    // A sub-record shorter than its head would make the walk step into the middle of data.
    if (nLength < SUBRECORD_HEAD_SIZE)
      m_view.Reject("line payload: sub-record at byte " + std::to_string(nStart) + " has length " +
                    std::to_string(nLength));
    // The loop condition keeps nStart below nEnd, so this subtraction cannot underflow.
    if (nLength > nEnd - nStart)
      m_view.Reject("line payload: sub-record at byte " + std::to_string(nStart) + " of length " +
                    std::to_string(nLength) + " runs past the tagged area's end at byte " +
                    std::to_string(nEnd));
    if (m_view.U16At(nStart + 2, "line payload: sub-record tag") == nTag) return SSubRecord{nStart, nLength};
    nStart += nLength;
  }
  return std::nullopt;
}

void CLinePayloadReader::RequireInside(const SSubRecord& record, uint64_t nOffset, uint64_t nLength,
                                       const char* szWhat) const {
  // Written as two comparisons so that an offset plus a length near the 64-bit limit cannot wrap
  // around and pass.
  if (nOffset > record.nLength || nLength > record.nLength - nOffset)
    m_view.Reject(std::string("line payload: ") + szWhat + " at bytes " + std::to_string(nOffset) + "+" +
                  std::to_string(nLength) + " lies outside its sub-record of " +
                  std::to_string(record.nLength) + " bytes at byte " + std::to_string(record.nStart));
}

std::vector<double> CLinePayloadReader::GetPrecursors() const {
  std::vector<double> vecPrecursors;
  const std::optional<SSubRecord> record = FindSubRecord(SUBRECORD_TAG_PRECURSORS);
  if (!record) return vecPrecursors;
  RequireInside(*record, PRECURSOR_FORM_OFFSET, 2, "precursor form");
  const uint16_t nForm = m_view.U16At(record->nStart + PRECURSOR_FORM_OFFSET, "precursor form");
  if (nForm == PRECURSOR_FORM_SHORT) {
    for (size_t i = 0; i < PRECURSOR_SHORT_MAX; ++i) {
      const uint64_t nOffset = PRECURSOR_SHORT_OFFSET + 4 * i;
      RequireInside(*record, nOffset, 4, "precursor mass");
      const float fMass = m_view.FloatAt(record->nStart + nOffset, "precursor mass");
      if (fMass == 0.0f) break;
      vecPrecursors.push_back(fMass);
    }
  } else if (nForm == PRECURSOR_FORM_LONG) {
    RequireInside(*record, PRECURSOR_LONG_COUNT_OFFSET, 4, "precursor count");
    // The count is read as signed, so a stored value with the top bit set becomes negative and
    // yields an empty list.
    const int32_t nCount = static_cast<int32_t>(
        m_view.U32At(record->nStart + PRECURSOR_LONG_COUNT_OFFSET, "precursor count"));
    if (nCount <= 0) return vecPrecursors;
    // The count is widened to 64 bits before multiplying, so the checked byte length cannot
    // overflow.
    RequireInside(*record, PRECURSOR_LONG_OFFSET, uint64_t{4} * static_cast<uint64_t>(nCount),
                  "precursor masses");
    vecPrecursors.reserve(static_cast<size_t>(nCount));
    for (int32_t i = 0; i < nCount; ++i)
      vecPrecursors.push_back(
          m_view.FloatAt(record->nStart + PRECURSOR_LONG_OFFSET + 4 * static_cast<uint64_t>(i), "precursor mass"));
  }
  return vecPrecursors;
}

std::vector<SVariableValuePair> CLinePayloadReader::GetVariableValues() const {
  std::vector<SVariableValuePair> vecPairs;
  const std::optional<SSubRecord> record = FindSubRecord(SUBRECORD_TAG_VARIABLES);
  if (!record) return vecPairs;
  RequireInside(*record, VALUES_COUNT_OFFSET, 4, "value count");
  const uint64_t nCount = m_view.U32At(record->nStart + VALUES_COUNT_OFFSET, "value count");
  // A 32-bit count times 8 fits in 64 bits. This check also bounds the reservation that follows.
  RequireInside(*record, VALUES_PAIRS_OFFSET, nCount * VALUES_PAIR_SIZE, "value pairs");
  vecPairs.reserve(static_cast<size_t>(nCount));
  for (uint64_t i = 0; i < nCount; ++i) {
    const uint64_t nPair = record->nStart + VALUES_PAIRS_OFFSET + i * VALUES_PAIR_SIZE;
    vecPairs.push_back({m_view.U32At(nPair, "variable ID"), m_view.U32At(nPair + 4, "variable value")});
  }
  return vecPairs;
}

void CLinePayloadReader::DecodePeaks(std::vector<double>& vecMass, std::vector<double>& vecIntensity) const {
  const uint64_t nCount = m_view.Word(LINE_WORD_PEAK_COUNT);
  // The peaks start where the tagged area ends, and all nCount*8 bytes are range-checked at once
  // before any is read.
  const uint8_t* pPeak = m_view.Range(GetAreaEnd(), nCount * LINE_PEAK_SIZE, "line payload: peak list");
  VNK::CCalibrator calibrator = MakePayloadCalibrator(0.0, 0.0);
  // The vectors are cleared only after the range check, so a rejected payload leaves the caller's
  // vectors untouched.
  vecMass.clear();
  vecIntensity.clear();
  vecMass.reserve(static_cast<size_t>(nCount));
  vecIntensity.reserve(static_cast<size_t>(nCount));
  for (uint64_t i = 0; i < nCount; ++i, pPeak += LINE_PEAK_SIZE) {
    const float fMass = PLATFORM::BitCast<float>(ZRL::GENERIC::DecodeFixed32(pPeak));
    const float fIntensity = PLATFORM::BitCast<float>(ZRL::GENERIC::DecodeFixed32(pPeak + 4));
    vecMass.push_back(calibrator.RawToMass(fMass));
    vecIntensity.push_back(fIntensity);
  }
}

}  // namespace ZENIT::VUDA::ZEL
