/*
 * Implements the growable byte buffer: copying and moving, raw assignment and appending, and the
 * typed writers that lay records out in their stored form. Every append goes through
 * PrepareAppend, which calls GrowFor only when the capacity runs out; GrowFor picks the new
 * capacity and Reallocate moves the used bytes into an exactly sized block. Assign and Append
 * accept a source that lies inside this buffer, and check for it with PointsInto before a
 * reallocation can free it.
 */
#include "ZRL/ZRLGeneric/Binary.h"

#include <algorithm>
#include <cstring>

#include "platform/StdCompat.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

[[noreturn]] void ThrowTooLarge() {
  throw CZrlSuppException(ZRLERR_TEXT, "CBinary cannot hold more than 4294967295 bytes");
}

// Whether p points into the used bytes [pBegin, pBegin + nSize) of a buffer.
bool PointsInto(const void* p, const uint8_t* pBegin, size_t nSize) {
  // Compared as integers and as a distance from the start, so the end address pBegin + nSize is
  // never formed and no sum can wrap; a null buffer contains nothing.
  const auto nAddress = reinterpret_cast<uintptr_t>(p);
  const auto nBegin = reinterpret_cast<uintptr_t>(pBegin);
  return pBegin != nullptr && nAddress >= nBegin && nAddress - nBegin < nSize;
}

}  // namespace

CBinary::CBinary(const void* pData, size_t n) { Assign(pData, n); }

CBinary::CBinary(const CBinary& other) {
  // An empty source leaves this buffer with no block at all; otherwise the copy's capacity equals
  // the source's size, not its capacity.
  if (other.m_nSize == 0) return;
  Reallocate(other.m_nSize);
  std::memcpy(m_pData.get(), other.m_pData.get(), other.m_nSize);
  m_nSize = other.m_nSize;
}

CBinary::CBinary(CBinary&& other) noexcept
    : m_pData(std::move(other.m_pData)), m_nSize(other.m_nSize), m_nCapacity(other.m_nCapacity) {
  // The moved-from buffer is left empty with no block and stays usable.
  other.m_nSize = 0;
  other.m_nCapacity = 0;
}

CBinary& CBinary::operator=(const CBinary& other) {
  if (this != &other) Assign(other.m_pData.get(), other.m_nSize);
  return *this;
}

CBinary& CBinary::operator=(CBinary&& other) noexcept {
  if (this != &other) {
    m_pData = std::move(other.m_pData);
    m_nSize = other.m_nSize;
    m_nCapacity = other.m_nCapacity;
    other.m_nSize = 0;
    other.m_nCapacity = 0;
  }
  return *this;
}

const uint8_t* CBinary::GetData() const {
  if (m_nSize == 0) throw CZrlSuppException(ZRLERR_BINARY_NO_DATA);
  return m_pData.get();
}

uint8_t* CBinary::GetData() {
  if (m_nSize == 0) throw CZrlSuppException(ZRLERR_BINARY_NO_DATA);
  return m_pData.get();
}

void CBinary::Free() noexcept {
  m_pData.reset();
  m_nSize = 0;
  m_nCapacity = 0;
}

void CBinary::Reserve(size_t n) {
  if (n <= m_nCapacity) return;
  if (n > BINARY_MAX_SIZE) ThrowTooLarge();
  Reallocate(n);
}

void CBinary::Resize(size_t n) {
  Reserve(n);
  // Only the newly exposed bytes are zeroed; shrinking keeps the capacity.
  if (n > m_nSize) std::memset(m_pData.get() + m_nSize, 0, n - m_nSize);
  m_nSize = n;
}

void CBinary::ResizeForOverwrite(size_t n) {
  Reserve(n);
  m_nSize = n;
}

void CBinary::Assign(const void* pData, size_t n) {
  // An empty assignment keeps the block for reuse and accepts a null pointer.
  if (n == 0) {
    m_nSize = 0;
    return;
  }
  if (pData == nullptr) throw CZrlSuppException(ZRLERR_NULL_POINTER);
  if (PointsInto(pData, m_pData.get(), m_nSize)) {
    // A part of our own bytes moves to the front; nothing needs to grow.
    std::memmove(m_pData.get(), pData, n);
  } else {
    if (n > m_nCapacity) {
      if (n > BINARY_MAX_SIZE) ThrowTooLarge();
      // With the size at 0, Reallocate copies nothing into the new block.
      m_nSize = 0;  // the old bytes need not move
      Reallocate(n);
    }
    std::memcpy(m_pData.get(), pData, n);
  }
  m_nSize = n;
}

void CBinary::Append(const void* pData, size_t n) {
  if (n == 0) return;
  if (pData == nullptr) throw CZrlSuppException(ZRLERR_NULL_POINTER);
  if (PointsInto(pData, m_pData.get(), m_nSize)) {
    // Growing frees the old block, so find the source again by its offset afterwards.
    const size_t nOffset = static_cast<const uint8_t*>(pData) - m_pData.get();
    uint8_t* pDst = PrepareAppend(n);
    std::memcpy(pDst, m_pData.get() + nOffset, n);
    return;
  }
  std::memcpy(PrepareAppend(n), pData, n);
}

void CBinary::GrowFor(size_t n) {
  // Written as a subtraction so that m_nSize + n cannot overflow. The capacity becomes the larger
  // of doubling plus BINARY_GROWTH_FLOOR and the exact need, capped at BINARY_MAX_SIZE: with size
  // and capacity 100 and n = 10, the need is 110 and the capacity becomes 200 +
  // BINARY_GROWTH_FLOOR unless that passes the cap. The 64-bit sums keep the doubling from
  // wrapping.
  if (n > BINARY_MAX_SIZE - m_nSize) ThrowTooLarge();
  const uint64_t nNeeded = static_cast<uint64_t>(m_nSize) + n;
  const uint64_t nGeometric = 2 * static_cast<uint64_t>(m_nCapacity) + BINARY_GROWTH_FLOOR;
  Reallocate(static_cast<size_t>(
      std::min<uint64_t>(std::max(nGeometric, nNeeded), BINARY_MAX_SIZE)));
}

void CBinary::Reallocate(size_t nCapacity) {
  auto pNew = ZENIT::PLATFORM::UninitialisedArray<uint8_t>(nCapacity);
  // nCapacity must be at least m_nSize, since the used bytes are copied across; the rest of the
  // new block stays uninitialised.
  if (m_nSize > 0) std::memcpy(pNew.get(), m_pData.get(), m_nSize);
  m_pData = std::move(pNew);
  m_nCapacity = nCapacity;
}

CBinary& CBinary::operator<<(const CBinary& binary) {
  // Sizes are taken first: binary may be this buffer, which the count itself extends.
  const size_t n = binary.m_nSize;
  // binary.m_pData is read after PrepareAppend, not before, because a self-append that grows
  // replaces the block and the old bytes then sit at the front of the new one. A 3-byte source
  // adds 7 bytes: count 3, then the bytes.
  uint8_t* pDst = PrepareAppend(4 + n);
  EncodeFixed32(pDst, static_cast<uint32_t>(n));
  if (n > 0) std::memcpy(pDst + 4, binary.m_pData.get(), n);
  return *this;
}

CBinary& CBinary::operator<<(const std::string& str) {
  // Magic, count (characters + 1), characters, terminating 0.
  if (str.size() >= BINARY_MAX_SIZE - 8) ThrowTooLarge();
  // For "ab" this adds 11 bytes: magic, count 3, 'a', 'b', 0; the size check above keeps that
  // total within BINARY_MAX_SIZE.
  uint8_t* pDst = PrepareAppend(8 + str.size() + 1);
  EncodeFixed32(pDst, MagicCStringAscii().GetValue());
  EncodeFixed32(pDst + 4, static_cast<uint32_t>(str.size() + 1));
  if (!str.empty()) std::memcpy(pDst + 8, str.data(), str.size());
  pDst[8 + str.size()] = 0;
  return *this;
}

CBinary& CBinary::operator<<(const char* psz) {
  if (psz == nullptr) throw CZrlSuppException(ZRLERR_NULL_POINTER);
  return *this << std::string(psz);
}

CBinary& CBinary::operator<<(const std::vector<std::string>& vecStrings) {
  if (vecStrings.size() > BINARY_MAX_SIZE) ThrowTooLarge();
  *this << MagicCStringArray() << static_cast<uint32_t>(vecStrings.size());
  for (const std::string& str : vecStrings) *this << str;
  return *this;
}

bool operator==(const CBinary& a, const CBinary& b) noexcept {
  if (a.m_nSize != b.m_nSize) return false;
  // Two empty buffers are equal whatever their capacity, and memcmp is never handed their possibly
  // null blocks.
  return a.m_nSize == 0 || std::memcmp(a.m_pData.get(), b.m_pData.get(), a.m_nSize) == 0;
}

CBinary& operator<<(CBinary& binary, const CMagicNumber& magic) {
  return binary << magic.GetValue();
}

}  // namespace ZENIT::ZRL::GENERIC
