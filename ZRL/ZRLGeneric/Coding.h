#pragma once
// Fixed-width little-endian encoding, the one place where stored integers meet host byte order.
// Every reader and writer of stored data (records, container headers, directories) goes through
// these; the pointers need no alignment.

#include <bit>
#include <cstdint>
#include <cstring>

namespace ZENIT::ZRL::GENERIC {

namespace CODING_DETAIL {

template <typename T>
inline void EncodeFixed(void* pDst, T nValue) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(pDst, &nValue, sizeof(T));
  } else {
    auto* p = static_cast<uint8_t*>(pDst);
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(nValue >> (8 * i));
  }
}

template <typename T>
inline T DecodeFixed(const void* pSrc) noexcept {
  T nValue;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&nValue, pSrc, sizeof(T));
  } else {
    const auto* p = static_cast<const uint8_t*>(pSrc);
    nValue = 0;
    for (size_t i = 0; i < sizeof(T); ++i) nValue |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  }
  return nValue;
}

}  // namespace CODING_DETAIL

inline void EncodeFixed16(void* pDst, uint16_t nValue) noexcept { CODING_DETAIL::EncodeFixed(pDst, nValue); }
inline void EncodeFixed32(void* pDst, uint32_t nValue) noexcept { CODING_DETAIL::EncodeFixed(pDst, nValue); }
inline void EncodeFixed64(void* pDst, uint64_t nValue) noexcept { CODING_DETAIL::EncodeFixed(pDst, nValue); }

inline uint16_t DecodeFixed16(const void* pSrc) noexcept { return CODING_DETAIL::DecodeFixed<uint16_t>(pSrc); }
inline uint32_t DecodeFixed32(const void* pSrc) noexcept { return CODING_DETAIL::DecodeFixed<uint32_t>(pSrc); }
inline uint64_t DecodeFixed64(const void* pSrc) noexcept { return CODING_DETAIL::DecodeFixed<uint64_t>(pSrc); }

}  // namespace ZENIT::ZRL::GENERIC
