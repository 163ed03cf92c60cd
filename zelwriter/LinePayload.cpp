/*
 * Builds the bytes of a line payload. The helper functions fill the bodies of the three sub-record
 * kinds and throw when a list cannot fit. Encode checks every sub-record's length and fills the
 * 24-word header from the payload's fields. It then appends the header, each sub-record behind a
 * 16-bit length and tag, and the peak pairs.
 */
#include "zelwriter/LinePayload.h"

#include <stdexcept>
#include <string>

#include "platform/StdCompat.h"
#include "ZRL/ZRLGeneric/Coding.h"
#include "zelwriter/PayloadHeader.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {

using ZRL::GENERIC::CBinary;

SVariableValue SVariableValue::FromFloat(uint32_t nId, float fValue) {
  // Stores the float's bit pattern, not a converted numeric value.
  return {nId, PLATFORM::BitCast<uint32_t>(fValue)};
}

SVariableValue SVariableValue::FromInteger(uint32_t nId, int32_t nValue) {
  // A negative value keeps its two's complement bits, e.g. -1 becomes 0xFFFFFFFF.
  return {nId, static_cast<uint32_t>(nValue)};
}

SSubRecord MakePrecursorSubRecord(const std::vector<float>& vecMasses, uint16_t nForm) {
  SSubRecord record{SUBRECORD_TAG_PRECURSORS, {}};
  CBinary& body = record.binBody;
  // Body offsets are sub-record offsets minus the 4-byte head: the form sits at body byte 2.
  body << uint16_t{0} << nForm;
  if (nForm == PRECURSOR_FORM_SHORT) {
    if (vecMasses.size() > PRECURSOR_SHORT_MAX)
      throw std::invalid_argument("the short precursor form holds at most four masses, not " +
                                  std::to_string(vecMasses.size()));
    // Always writes four floats and pads with 0.0 after the given masses; that padding ends the
    // list for readers, so a given 0.0 would end it early.
    for (size_t i = 0; i < PRECURSOR_SHORT_MAX; ++i) {
      const float fMass = i < vecMasses.size() ? vecMasses[i] : 0.0f;
      if (i < vecMasses.size() && fMass == 0.0f)
        throw std::invalid_argument("a precursor mass of 0 would end the short precursor list");
      body << fMass;
    }
  } else if (nForm == PRECURSOR_FORM_LONG) {
    // The masses start at sub-record byte 16, so a 65535-byte sub-record holds (65535 - 16) / 4 =
    // 16379 of them.
    const size_t nMaxCount = (SUBRECORD_MAX_SIZE - 16) / 4;
    if (vecMasses.size() > nMaxCount)
      throw std::invalid_argument("too many precursor masses for one sub-record: " +
                                  std::to_string(vecMasses.size()));
    // The zero word puts the count at sub-record byte 12, after the 4-byte head and the 8 body
    // bytes before it.
    body << uint32_t{0} << static_cast<int32_t>(vecMasses.size());
    for (float fMass : vecMasses) body << fMass;
  } else {
    throw std::invalid_argument("unknown precursor form " + std::to_string(nForm));
  }
  return record;
}

SSubRecord MakeVariableValuesSubRecord(const std::vector<SVariableValue>& vecValues) {
  // Pairs start at sub-record byte 12, so at most (65535 - 12) / 8 = 8190 values fit.
  const size_t nMaxCount = (SUBRECORD_MAX_SIZE - 12) / 8;
  if (vecValues.size() > nMaxCount)
    throw std::invalid_argument("too many variable values for one sub-record: " +
                                std::to_string(vecValues.size()));
  SSubRecord record{SUBRECORD_TAG_VARIABLES, {}};
  record.binBody << uint32_t{0} << static_cast<uint32_t>(vecValues.size());
  for (const SVariableValue& value : vecValues) record.binBody << value.nVariableId << value.nBits;
  return record;
}

SSubRecord MakeScanInfoSubRecord(uint32_t nScanId, uint32_t nFlags) {
  SSubRecord record{SUBRECORD_TAG_SCAN_INFO, {}};
  record.binBody << nScanId << nFlags;
  return record;
}

CBinary CLinePayload::Encode() const {
  size_t nAreaLength = 0;
  for (const SSubRecord& record : m_vecSubRecords) {
    // The stored length includes the 4-byte head: a scan info body of 8 bytes gives 12, the
    // smallest accepted length, while an empty body gives 4 and throws.
    const size_t nLength = SUBRECORD_HEADER_SIZE + record.binBody.GetSize();
    if (nLength < SUBRECORD_MIN_SIZE || nLength > SUBRECORD_MAX_SIZE)
      throw std::invalid_argument("sub-record with tag " + std::to_string(record.nTag) +
                                  " has the unusable length " + std::to_string(nLength));
    nAreaLength += nLength;
  }

  CPayloadHeader header;
  // The tagged area follows the header directly.
  header.SetWord(LINE_WORD_AREA_OFFSET, static_cast<uint32_t>(PAYLOAD_HEADER_SIZE));
  header.SetWord(LINE_WORD_AREA_LENGTH, static_cast<uint32_t>(nAreaLength));
  header.SetWord(LINE_WORD_TICKS, static_cast<uint32_t>(m_nTicks));
  header.SetFloat(LINE_WORD_X_MIN, m_fXMin);
  header.SetFloat(LINE_WORD_X_MAX, m_fXMax);
  header.SetWord(LINE_WORD_PEAK_COUNT, static_cast<uint32_t>(m_vecPeaks.size()));
  header.SetFloat(LINE_WORD_SCAN_FACTOR_A, m_fScanFactorA);
  header.SetFloat(LINE_WORD_SCAN_FACTOR_B, m_fScanFactorB);

  CBinary binary;
  binary.Reserve(PAYLOAD_HEADER_SIZE + nAreaLength + 8 * m_vecPeaks.size());
  header.AppendTo(binary);
  for (const SSubRecord& record : m_vecSubRecords) {
    // The 16-bit cast cannot truncate, since every length was checked against SUBRECORD_MAX_SIZE
    // above.
    binary << static_cast<uint16_t>(SUBRECORD_HEADER_SIZE + record.binBody.GetSize()) << record.nTag;
    if (!record.binBody.IsEmpty()) binary.Append(record.binBody.GetData(), record.binBody.GetSize());
  }
  for (const SPeak& peak : m_vecPeaks) binary << peak.fMass << peak.fIntensity;
  return binary;
}

}  // namespace ZENIT::ZELWRITER
