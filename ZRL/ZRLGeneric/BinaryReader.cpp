/*
 * Implements the bounded reader's out-of-line reads: raw copies, counted blocks, strings, string
 * arrays and magic checks. Each reads its count through ReadFixed and passes that length to
 * CheckRead before copying or allocating, so a damaged count throws instead of reading past the
 * end.
 */
#include "ZRL/ZRLGeneric/BinaryReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

// The smallest stored "CString-ASCII": magic and count.
constexpr uint32_t MIN_STORED_STRING_SIZE = 8;

// As printf's "%lx".
std::string HexText(uint32_t nValue) {
  char szBuffer[16];
  std::snprintf(szBuffer, sizeof szBuffer, "%lx", static_cast<unsigned long>(nValue));
  return szBuffer;
}

}  // namespace

// A CBinary never holds more than a 32-bit count of bytes, so its size fits the reader's field.
CBinaryReader::CBinaryReader(const CBinary& binary)
    : m_pData(binary.GetData()), m_nSize(static_cast<uint32_t>(binary.GetSize())) {}

// A null pointer forces the size to 0, and CheckRead then throws the null-pointer code for every
// read, even one of 0 bytes.
CBinaryReader::CBinaryReader(const void* pData, uint32_t nSize) noexcept
    : m_pData(static_cast<const uint8_t*>(pData)), m_nSize(pData == nullptr ? 0 : nSize) {}

uint32_t CBinaryReader::Read(void* pDest, size_t n) {
  if (pDest == nullptr) ThrowNullPointer();
  CheckRead(n);
  if (n > 0) std::memcpy(pDest, m_pData + m_nOffset, n);
  // The cast cannot lose bits, since CheckRead has bounded n by the remaining bytes.
  m_nOffset += static_cast<uint32_t>(n);
  return m_nOffset;
}

void CBinaryReader::ThrowNullPointer() { throw CZrlSuppException(ZRLERR_NULL_POINTER); }

void CBinaryReader::ThrowOutOfBounds(size_t n) const {
  throw CZrlSuppException(ZRLERR_READ_OUT_OF_BOUNDS,
                          "Trying to read " + std::to_string(n) + " bytes from buffer of size " +
                              std::to_string(m_nSize) + " at offset " + std::to_string(m_nOffset));
}

CBinaryReader& CBinaryReader::operator>>(CBinary& binary) {
  const uint32_t n = ReadFixed<uint32_t>();
  CheckRead(n);  // before the target grows: the count may be damaged
  binary.Assign(m_pData + m_nOffset, n);
  m_nOffset += n;
  return *this;
}

CBinaryReader& CBinaryReader::operator>>(std::string& str) {
  *this >> MagicCStringAscii();
  const uint32_t n = ReadFixed<uint32_t>();
  CheckRead(n);
  const uint8_t* p = m_pData + m_nOffset;
  // Only the n stored bytes are searched, and the offset still moves by all n. A count of 3 over
  // 'a', 'b', 0 gives "ab"; without a 0 byte all n bytes form the text.
  const void* pZero = n > 0 ? std::memchr(p, 0, n) : nullptr;
  const size_t nLength = pZero != nullptr ? static_cast<const uint8_t*>(pZero) - p : n;
  str.assign(reinterpret_cast<const char*>(p), nLength);
  m_nOffset += n;
  return *this;
}

CBinaryReader& CBinaryReader::operator>>(std::vector<std::string>& vecStrings) {
  *this >> MagicCStringArray();
  const uint32_t nCount = ReadFixed<uint32_t>();
  vecStrings.clear();
  // A damaged count must not reserve more elements than the remaining bytes can hold.
  vecStrings.reserve(std::min<uint32_t>(nCount, GetRemaining() / MIN_STORED_STRING_SIZE));
  // With a count of 1000000 and 80 bytes left, only 10 elements are reserved. A read that throws
  // partway leaves the strings read so far in the vector.
  for (uint32_t i = 0; i < nCount; ++i) *this >> vecStrings.emplace_back();
  return *this;
}

CBinaryReader& operator>>(CBinaryReader& reader, const CMagicNumber& magic) {
  uint32_t nFound = 0;
  reader >> nFound;
  if (nFound != magic.GetValue()) {
    const std::string strText = "Found 0x" + HexText(nFound) + " (" +
                                CMagicNumber::LookupName(nFound) + ") but expected 0x" +
                                HexText(magic.GetValue()) + " (" + magic.GetName() + ")";
    throw CZrlSuppException(ZRLERR_WRONG_MAGIC, strText);
  }
  return reader;
}

}  // namespace ZENIT::ZRL::GENERIC
