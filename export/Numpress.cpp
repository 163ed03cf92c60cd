/*
 * Encodes and decodes arrays of doubles in the three numpress byte layouts. Each encoder checks
 * every value before storing it and throws a range error naming it; linear and slof first write a
 * big-endian fixed point that their decoders read back and validate. Linear and pic share a
 * half-byte integer form, written by CHalfByteWriter, which emits a trailing half-byte only when
 * destroyed, and read by CHalfByteReader, which stops at that padding. The Optimal* functions
 * derive a fixed point from the values for EncodeLinear and EncodeSlof.
 */
#include "export/Numpress.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "export/XmlText.h"

namespace ZENIT::EXPORT {

namespace {

static_assert(std::endian::native == std::endian::little, "numpress layouts assume a little-endian machine");

constexpr size_t FIXED_POINT_BYTES = 8;
constexpr double LINEAR_FIRST_LIMIT = 2147483648.0;          // 2^31: readers take the first two as signed
constexpr double LINEAR_VALUE_LIMIT = 2305843009213693952.0;  // 2^61: 2 * previous - one before fits 64 bits
constexpr double SLOF_LIMIT = 65535.5;
constexpr double PIC_LIMIT = 4294967295.5;

[[noreturn]] void ThrowRange(const char* pszCodec, double dValue, const char* pszWhy) {
  throw CNumpressRangeError(std::string("numpress ") + pszCodec + " cannot store the value " + DoubleText(dValue) +
                            ": " + pszWhy);
}

// The fixed point alone is stored big-endian, unlike every other number of the layouts.
void AppendFixedPoint(double dFixedPoint, std::vector<uint8_t>& vecOut) {
  uint8_t bytes[FIXED_POINT_BYTES];
  std::memcpy(bytes, &dFixedPoint, sizeof bytes);
  vecOut.insert(vecOut.end(), std::rbegin(bytes), std::rend(bytes));
}

// Rejects zero, negative, infinite and NaN fixed points, so the decoders that divide by it never
// divide by zero, and guarantees the 8 bytes DecodeSlof subtracts.
double ReadFixedPoint(const uint8_t* pData, size_t nBytes, const char* pszCodec) {
  if (nBytes < FIXED_POINT_BYTES) throw std::runtime_error(std::string("numpress ") + pszCodec + " array too short for its fixed point");
  uint8_t bytes[FIXED_POINT_BYTES];
  std::reverse_copy(pData, pData + FIXED_POINT_BYTES, bytes);
  double dFixedPoint = 0.0;
  std::memcpy(&dFixedPoint, bytes, sizeof dFixedPoint);
  if (!(std::isfinite(dFixedPoint) && dFixedPoint > 0.0))
    throw std::runtime_error(std::string("numpress ") + pszCodec + " array with an unusable fixed point");
  return dFixedPoint;
}

void AppendUint32(uint32_t nValue, std::vector<uint8_t>& vecOut) {
  for (int i = 0; i < 4; ++i) vecOut.push_back(static_cast<uint8_t>(nValue >> (8 * i)));
}

// Half-bytes into bytes, the high half first.
class CHalfByteWriter {
public:
  explicit CHalfByteWriter(std::vector<uint8_t>& vecOut) : m_vecOut(vecOut) {}
  // An odd count leaves one half-byte pending; it goes out as a high half with a 0 low half, the
  // padding More recognises, so the vector must outlive the writer.
  ~CHalfByteWriter() {
    if (m_bHalf) m_vecOut.push_back(static_cast<uint8_t>(m_nPending << 4));
  }
  CHalfByteWriter(const CHalfByteWriter&) = delete;
  CHalfByteWriter& operator=(const CHalfByteWriter&) = delete;

  void Put(uint32_t nHalfByte) {
    if (m_bHalf) m_vecOut.push_back(static_cast<uint8_t>((m_nPending << 4) | (nHalfByte & 0xf)));
    else m_nPending = nHalfByte & 0xf;
    m_bHalf = !m_bHalf;
  }

  // Drops the leading half-bytes that repeat the sign fill and writes their count as the head. 5
  // has seven leading zeros: head 7, then 5, one byte 0x75. 0 is the head 8 alone. 0xfffffffe has
  // seven leading 0xf: head 15, then 0xe. Any other top half-byte gives head 0 and all eight
  // half-bytes.
  void PutInteger(uint32_t nValue) {
    const uint32_t nTop = nValue >> 28;
    uint32_t nLeading = 0;  // half-bytes left out
    uint32_t nHead = 0;
    if (nTop == 0) {
      while (nLeading < 8 && ((nValue >> (28 - 4 * nLeading)) & 0xf) == 0) ++nLeading;
      nHead = nLeading;
    } else if (nTop == 0xf) {
      // At least the last half-byte is written, so a run of 0xf is cut at 7.
      while (nLeading < 7 && ((nValue >> (28 - 4 * nLeading)) & 0xf) == 0xf) ++nLeading;
      nHead = nLeading + 8;
    }
    Put(nHead);
    for (uint32_t i = 0; i < 8 - nLeading; ++i) Put(nValue >> (4 * i));
  }

private:
  std::vector<uint8_t>& m_vecOut;
  uint32_t m_nPending = 0;
  bool m_bHalf = false;
};

class CHalfByteReader {
public:
  CHalfByteReader(const uint8_t* pData, size_t nBytes, const char* pszCodec)
      : m_pData(pData), m_nHalves(nBytes * 2), m_pszCodec(pszCodec) {}

  // Whether another integer follows: not at the end, and not at the padding half-byte (a 0
  // in the last low half, where no integer can start as it would need 8 more).
  bool More() const noexcept {
    if (m_nAt >= m_nHalves) return false;
    return !(m_nAt + 1 == m_nHalves && Half(m_nAt) == 0);
  }

  // A head above 8 refills head - 8 top half-bytes with 0xf before the low ones are ORed in, so
  // head 15 then 0xe gives 0xfffffffe; head 8 reads nothing and gives 0.
  uint32_t GetInteger() {
    const uint32_t nHead = Get();
    uint32_t nLeading = nHead;
    uint32_t nValue = 0;
    if (nHead > 8) {
      nLeading = nHead - 8;
      for (uint32_t i = 0; i < nLeading; ++i) nValue |= 0xf0000000u >> (4 * i);
    }
    for (uint32_t i = 0; i < 8 - nLeading; ++i) nValue |= Get() << (4 * i);
    return nValue;
  }

private:
  uint32_t Half(size_t nAt) const noexcept {
    const uint8_t nByte = m_pData[nAt / 2];
    return nAt % 2 == 0 ? nByte >> 4 : nByte & 0xf;
  }
  uint32_t Get() {
    if (m_nAt >= m_nHalves) throw std::runtime_error(std::string("numpress ") + m_pszCodec + " array ends inside a number");
    return Half(m_nAt++);
  }

  const uint8_t* m_pData;
  size_t m_nHalves;
  size_t m_nAt = 0;
  const char* m_pszCodec;
};

}  // namespace

// Example: 100, 200, 300 give 100 and 200 for the first two and residual 300 - (400 - 100) = 0,
// widened to 1; the largest, 200, yields floor(2147483647 / 200) = 10737418. No values give
// 2147483647.
double CNumpress::OptimalLinearFixedPoint(const double* pValues, size_t nValues) noexcept {
  // The largest magnitude to store: the first two values and every extrapolation residual, the
  // latter widened by one for the rounding of the two values it comes from.
  double dLargest = 0.0;
  for (size_t i = 0; i < std::min<size_t>(nValues, 2); ++i) dLargest = std::max(dLargest, std::fabs(pValues[i]));
  for (size_t i = 2; i < nValues; ++i) {
    const double dResidual = pValues[i] - (2.0 * pValues[i - 1] - pValues[i - 2]);
    dLargest = std::max(dLargest, std::ceil(std::fabs(dResidual) + 1.0));
  }
  if (!std::isfinite(dLargest)) return 1.0;  // the encoder names the value it cannot store
  return std::floor(2147483647.0 / std::max(dLargest, 1.0));
}

// Values of 0 or below are skipped; the floor of 1 caps the result at 65535. A largest value of
// 1000 has log1p about 6.909, giving 9485.
double CNumpress::OptimalSlofFixedPoint(const double* pValues, size_t nValues) noexcept {
  double dLargest = 1.0;
  for (size_t i = 0; i < nValues; ++i)
    if (pValues[i] > 0.0) dLargest = std::max(dLargest, std::log1p(pValues[i]));
  if (!std::isfinite(dLargest)) return 1.0;
  return std::floor(65535.0 / dLargest);
}

// The first two rounded values go out as plain 32-bit words; each later one is stored as its
// residual against the extrapolation from the two rounded integers before it, which DecodeLinear
// rebuilds exactly, so rounding does not accumulate. The writer receives nothing until the third
// value, so the words stay ahead of the half-bytes.
void CNumpress::EncodeLinear(const double* pValues, size_t nValues, double dFixedPoint, std::vector<uint8_t>& vecOut) {
  if (!(std::isfinite(dFixedPoint) && dFixedPoint > 0.0)) throw CNumpressRangeError("numpress linear needs a positive fixed point");
  AppendFixedPoint(dFixedPoint, vecOut);
  int64_t nBefore = 0, nPrevious = 0;
  CHalfByteWriter writer(vecOut);
  for (size_t i = 0; i < nValues; ++i) {
    const double dValue = pValues[i];
    if (!std::isfinite(dValue)) ThrowRange("linear", dValue, "not a finite number");
    const double dScaled = dValue * dFixedPoint;
    if (i < 2) {
      if (dValue < 0.0) ThrowRange("linear", dValue, "the first two values must not be negative");
      // Adding 0.5 tests the value as llround will round it, so one just under 2^31 that rounds up
      // is refused.
      if (dScaled + 0.5 >= LINEAR_FIRST_LIMIT) ThrowRange("linear", dValue, "too large for the fixed point");
    } else if (std::fabs(dScaled) >= LINEAR_VALUE_LIMIT) {
      ThrowRange("linear", dValue, "too large for the fixed point");
    }
    const int64_t nValue = std::llround(dScaled);
    if (i < 2) {
      AppendUint32(static_cast<uint32_t>(nValue), vecOut);
    } else {
      // Rounded 1000 and 2000 predict 3000: a third of 3005 stores 5, one of 2990 stores -10,
      // written as 0xfffffff6 with the 0xf head.
      const int64_t nResidual = nValue - (2 * nPrevious - nBefore);
      if (nResidual > INT32_MAX || nResidual < INT32_MIN)
        ThrowRange("linear", dValue, "too far from the line through the two before it for the fixed point");
      writer.PutInteger(static_cast<uint32_t>(static_cast<int32_t>(nResidual)));
    }
    nBefore = nPrevious;
    nPrevious = nValue;
  }
}

void CNumpress::EncodeSlof(const double* pValues, size_t nValues, double dFixedPoint, std::vector<uint8_t>& vecOut) {
  if (!(std::isfinite(dFixedPoint) && dFixedPoint > 0.0)) throw CNumpressRangeError("numpress slof needs a positive fixed point");
  AppendFixedPoint(dFixedPoint, vecOut);
  for (size_t i = 0; i < nValues; ++i) {
    const double dValue = pValues[i];
    if (!(dValue >= 0.0)) ThrowRange("slof", dValue, "only numbers from 0 up can be stored");
    // The + 0.5 and the truncating cast below round to nearest: 12.5 stores 13, 12.4 stores 12.
    // The negated tests above and below also refuse NaN.
    const double dScaled = std::log1p(dValue) * dFixedPoint + 0.5;
    if (!(dScaled < SLOF_LIMIT + 0.5)) ThrowRange("slof", dValue, "too large for the fixed point");
    const auto nStored = static_cast<uint16_t>(dScaled);
    vecOut.push_back(static_cast<uint8_t>(nStored & 0xff));
    vecOut.push_back(static_cast<uint8_t>(nStored >> 8));
  }
}

void CNumpress::EncodePic(const double* pValues, size_t nValues, std::vector<uint8_t>& vecOut) {
  CHalfByteWriter writer(vecOut);
  for (size_t i = 0; i < nValues; ++i) {
    const double dValue = pValues[i];
    if (!(dValue >= 0.0)) ThrowRange("pic", dValue, "only numbers from 0 up can be stored");
    if (!(dValue < PIC_LIMIT)) ThrowRange("pic", dValue, "larger than a 32-bit count");
    // Truncating value + 0.5 rounds to nearest, 2.5 storing 3; the limit above keeps the sum below
    // 2^32.
    writer.PutInteger(static_cast<uint32_t>(dValue + 0.5));
  }
}

std::vector<double> CNumpress::DecodeLinear(const uint8_t* pData, size_t nBytes) {
  const double dFixedPoint = ReadFixedPoint(pData, nBytes, "linear");
  std::vector<double> vecValues;
  int64_t nBefore = 0, nPrevious = 0;
  size_t nAt = FIXED_POINT_BYTES;
  // Up to two plain words, so arrays of zero or one value decode too; 1 to 3 stray bytes after the
  // fixed point or the first word are refused.
  for (int i = 0; i < 2 && nAt < nBytes; ++i, nAt += 4) {
    if (nBytes - nAt < 4) throw std::runtime_error("numpress linear array ends inside its first values");
    uint32_t nValue = 0;
    for (int k = 0; k < 4; ++k) nValue |= uint32_t{pData[nAt + static_cast<size_t>(k)]} << (8 * k);
    nBefore = nPrevious;
    nPrevious = nValue;
    vecValues.push_back(static_cast<double>(nValue) / dFixedPoint);
  }
  if (nAt < nBytes) {
    CHalfByteReader reader(pData + nAt, nBytes - nAt, "linear");
    while (reader.More()) {
      const auto nResidual = static_cast<int32_t>(reader.GetInteger());
      // nBefore and nPrevious track the same integers as the encoder, so this rebuilds its rounded
      // integer exactly.
      const int64_t nValue = 2 * nPrevious - nBefore + nResidual;
      nBefore = nPrevious;
      nPrevious = nValue;
      vecValues.push_back(static_cast<double>(nValue) / dFixedPoint);
    }
  }
  return vecValues;
}

std::vector<double> CNumpress::DecodeSlof(const uint8_t* pData, size_t nBytes) {
  const double dFixedPoint = ReadFixedPoint(pData, nBytes, "slof");
  if ((nBytes - FIXED_POINT_BYTES) % 2 != 0) throw std::runtime_error("numpress slof array of an odd length");
  std::vector<double> vecValues;
  vecValues.reserve((nBytes - FIXED_POINT_BYTES) / 2);
  for (size_t nAt = FIXED_POINT_BYTES; nAt < nBytes; nAt += 2) {
    const uint32_t nStored = pData[nAt] | (uint32_t{pData[nAt + 1]} << 8);
    vecValues.push_back(std::expm1(nStored / dFixedPoint));
  }
  return vecValues;
}

// No header: every byte belongs to the half-byte stream, and no bytes give an empty array.
std::vector<double> CNumpress::DecodePic(const uint8_t* pData, size_t nBytes) {
  std::vector<double> vecValues;
  CHalfByteReader reader(pData, nBytes, "pic");
  while (reader.More()) vecValues.push_back(static_cast<double>(reader.GetInteger()));
  return vecValues;
}

}  // namespace ZENIT::EXPORT
