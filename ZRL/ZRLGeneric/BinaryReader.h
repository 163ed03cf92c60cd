#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/StdCompat.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/Coding.h"

namespace ZENIT::ZRL::GENERIC {

// A bounded, forward-only reader over bytes it does not own (the CBinary must outlive it and stay
// unchanged). Every read is checked against the end first: a read that does not fit throws code
// 21 and leaves the offset where it was. Reading never allocates except into the target of a
// CBinary, string or string-array read, and then only after the stored count is known to fit.
class CBinaryReader {
public:
  // An empty binary throws code 20, as it has no data to read.
  explicit CBinaryReader(const CBinary& binary);
  CBinaryReader(const CBinary&& binary) = delete;  // would not outlive the reader
  // Raw bytes; a null pointer makes every read fail with code 2.
  CBinaryReader(const void* pData, uint32_t nSize) noexcept;

  // Copies n bytes to pDest and returns the new offset. Null pDest: code 2; past the end: 21.
  uint32_t Read(void* pDest, size_t n);

  uint32_t GetOffset() const noexcept { return m_nOffset; }
  uint32_t GetSize() const noexcept { return m_nSize; }
  uint32_t GetRemaining() const noexcept { return m_nSize - m_nOffset; }

  CBinaryReader& operator>>(bool& b) { b = ReadFixed<uint8_t>() != 0; return *this; }
  CBinaryReader& operator>>(char& c) { c = static_cast<char>(ReadFixed<uint8_t>()); return *this; }
  CBinaryReader& operator>>(signed char& c) { c = static_cast<signed char>(ReadFixed<uint8_t>()); return *this; }
  CBinaryReader& operator>>(unsigned char& c) { c = ReadFixed<uint8_t>(); return *this; }
  CBinaryReader& operator>>(int16_t& n) { n = static_cast<int16_t>(ReadFixed<uint16_t>()); return *this; }
  CBinaryReader& operator>>(uint16_t& n) { n = ReadFixed<uint16_t>(); return *this; }
  CBinaryReader& operator>>(int32_t& n) { n = static_cast<int32_t>(ReadFixed<uint32_t>()); return *this; }
  CBinaryReader& operator>>(uint32_t& n) { n = ReadFixed<uint32_t>(); return *this; }
  CBinaryReader& operator>>(float& f) { f = PLATFORM::BitCast<float>(ReadFixed<uint32_t>()); return *this; }
  // Count, then that many bytes; a count of 0 leaves the target empty.
  CBinaryReader& operator>>(CBinary& binary);
  // The "CString-ASCII" form; the text ends at its first 0 byte.
  CBinaryReader& operator>>(std::string& str);
  // The "CStringArray" form.
  CBinaryReader& operator>>(std::vector<std::string>& vecStrings);

private:
  // The bounds check of every read. Written as a comparison with the remaining bytes, so that
  // no sum of offset and length can wrap around.
  void CheckRead(size_t n) const {
    if (m_pData == nullptr) ThrowNullPointer();
    if (n > static_cast<size_t>(m_nSize - m_nOffset)) ThrowOutOfBounds(n);
  }

  template <typename T>
  T ReadFixed() {
    CheckRead(sizeof(T));
    const uint8_t* p = m_pData + m_nOffset;
    m_nOffset += sizeof(T);
    if constexpr (sizeof(T) == 1) return *p;
    else if constexpr (sizeof(T) == 2) return DecodeFixed16(p);
    else return DecodeFixed32(p);
  }

  [[noreturn]] static void ThrowNullPointer();
  [[noreturn]] void ThrowOutOfBounds(size_t n) const;

  const uint8_t* m_pData;
  uint32_t m_nSize;
  uint32_t m_nOffset = 0;
};

// Reads 4 bytes and compares them with the expected magic; the bytes are consumed either way. A
// mismatch (code 22) names both values with their registered names.
CBinaryReader& operator>>(CBinaryReader& reader, const CMagicNumber& magic);

}  // namespace ZENIT::ZRL::GENERIC
