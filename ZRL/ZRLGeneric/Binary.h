#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/StdCompat.h"
#include "ZRL/ZRLGeneric/Coding.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"

namespace ZENIT::ZRL::GENERIC {

// An owned, growable byte buffer into which records are written with operator<< in their stored
// (little-endian, unpadded) forms. Appends grow the capacity geometrically; a buffer holds at
// most 4 GiB - 1 bytes, since every stored size is a 32-bit count. Copies are deep.
class CBinary {
public:
  CBinary() noexcept = default;
  CBinary(const void* pData, size_t n);
  CBinary(const CBinary& other);
  CBinary(CBinary&& other) noexcept;
  CBinary& operator=(const CBinary& other);
  CBinary& operator=(CBinary&& other) noexcept;
  ~CBinary() = default;

  // The first byte; an empty buffer throws code 20 (ZRLERR_BINARY_NO_DATA).
  const uint8_t* GetData() const;
  uint8_t* GetData();
  size_t GetSize() const noexcept { return m_nSize; }
  size_t GetCapacity() const noexcept { return m_nCapacity; }
  bool IsEmpty() const noexcept { return m_nSize == 0; }

  void Clear() noexcept { m_nSize = 0; }  // keeps the memory for reuse
  void Free() noexcept;                   // gives the memory back
  // Capacity of at least n bytes, allocated exactly when it has to grow.
  void Reserve(size_t n);
  // Size n; bytes beyond the old size are zero. Grows to exactly n, so a caller that knows the
  // size (a block read from a file) gets one allocation and fills GetData() directly.
  void Resize(size_t n);
  // Size n with the bytes beyond the old size left unset, for a producer that fills GetData()
  // itself (an inflater) and shrinks to what it wrote with Resize.
  void ResizeForOverwrite(size_t n);
  // Replaces the content by n bytes (which may lie inside this buffer).
  void Assign(const void* pData, size_t n);
  void Append(const void* pData, size_t n);

  CBinary& operator<<(bool b) { *PrepareAppend(1) = b ? 1 : 0; return *this; }
  CBinary& operator<<(char c) { *PrepareAppend(1) = static_cast<uint8_t>(c); return *this; }
  CBinary& operator<<(signed char c) { *PrepareAppend(1) = static_cast<uint8_t>(c); return *this; }
  CBinary& operator<<(unsigned char c) { *PrepareAppend(1) = c; return *this; }
  CBinary& operator<<(int16_t n) { return *this << static_cast<uint16_t>(n); }
  CBinary& operator<<(uint16_t n) { EncodeFixed16(PrepareAppend(2), n); return *this; }
  CBinary& operator<<(int32_t n) { return *this << static_cast<uint32_t>(n); }
  CBinary& operator<<(uint32_t n) { EncodeFixed32(PrepareAppend(4), n); return *this; }
  CBinary& operator<<(float f) { return *this << PLATFORM::BitCast<uint32_t>(f); }
  // Count, then the bytes.
  CBinary& operator<<(const CBinary& binary);
  // The "CString-ASCII" form; a C string too, so that a literal never binds to bool.
  CBinary& operator<<(const std::string& str);
  CBinary& operator<<(const char* psz);
  // The "CStringArray" form.
  CBinary& operator<<(const std::vector<std::string>& vecStrings);

  // Deflate (at nLevel, zlib's 0-9) or inflate the whole buffer, in the zlib format, into target.
  // True on success; otherwise, and for an empty buffer, target becomes a copy of this buffer and
  // the result is false. Inflating fails for a bad, truncated or dictionary-needing stream and
  // for output beyond INFLATE_MAX_SIZE; bytes after the end of the stream are ignored. Target
  // may be this buffer itself.
  bool Compress(CBinary& target, int nLevel) const;
  bool Uncompress(CBinary& target) const;

  friend bool operator==(const CBinary& a, const CBinary& b) noexcept;

private:
  uint8_t* PrepareAppend(size_t n) {
    if (n > m_nCapacity - m_nSize) GrowFor(n);
    uint8_t* p = m_pData.get() + m_nSize;
    m_nSize += n;
    return p;
  }
  // Room for n more bytes, with the geometric growth rule.
  void GrowFor(size_t n);
  // Moves the used bytes into a new block of exactly nCapacity bytes.
  void Reallocate(size_t nCapacity);

  std::unique_ptr<uint8_t[]> m_pData;
  size_t m_nSize = 0;
  size_t m_nCapacity = 0;
};

// A magic is stored as its 32-bit value.
CBinary& operator<<(CBinary& binary, const CMagicNumber& magic);

}  // namespace ZENIT::ZRL::GENERIC
