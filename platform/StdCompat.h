#pragma once
// The few C++20 library pieces our code uses that not every standard library we build with has:
// the C++ library of the WebAssembly toolchain (libc++ 13) lacks std::bit_cast,
// <source_location> and the floating-point forms of std::to_chars / std::from_chars. Code calls
// these names; where the standard library has the piece they are that piece, elsewhere a
// replacement with the same results (the same characters, byte for byte, for the number texts).

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <system_error>
#include <type_traits>

#include <bit>

// libc++ before 14 has neither std::bit_cast nor <source_location>, and declares the
// floating-point to_chars deleted.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define PELIDOR_OWN_STD_PIECES 1
#else
#define PELIDOR_OWN_STD_PIECES 0
#include <source_location>
#endif

namespace ZENIT::PLATFORM {

template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if PELIDOR_OWN_STD_PIECES
  return __builtin_bit_cast(To, from);
#else
  return std::bit_cast<To>(from);
#endif
}

// std::make_unique_for_overwrite<T[]>(n): an array left uninitialised, for buffers filled at once.
template <class T>
std::unique_ptr<T[]> UninitialisedArray(size_t n) {
#if PELIDOR_OWN_STD_PIECES
  return std::unique_ptr<T[]>(new T[n]);
#else
  return std::make_unique_for_overwrite<T[]>(n);
#endif
}

#if PELIDOR_OWN_STD_PIECES
// What std::source_location offers that our messages use, filled in by the same builtins.
class SourceLocation {
public:
  static constexpr SourceLocation current(uint_least32_t nLine = __builtin_LINE(),
                                          const char* pszFile = __builtin_FILE()) noexcept {
    SourceLocation where;
    where.m_nLine = nLine;
    where.m_pszFile = pszFile;
    return where;
  }
  constexpr uint_least32_t line() const noexcept { return m_nLine; }
  constexpr const char* file_name() const noexcept { return m_pszFile; }

private:
  uint_least32_t m_nLine = 0;
  const char* m_pszFile = "";
};
#else
using SourceLocation = std::source_location;
#endif

// Our own number texts for a library without the floating-point std::to_chars and
// std::from_chars (platform/wasm/StdCompat.cpp); the native tests hold them to the standard
// library's, which the names below call wherever it has them.
// The shortest text that reads back as d, in fixed or scientific notation as std::to_chars picks.
std::to_chars_result OwnShortestChars(char* pFirst, char* pLast, double d) noexcept;
// The same for a float: the shortest text that reads back as that float.
std::to_chars_result OwnShortestChars(char* pFirst, char* pLast, float f) noexcept;
// With a precision: std::chars_format::fixed and general.
std::to_chars_result OwnFixedChars(char* pFirst, char* pLast, double d, int nPrecision) noexcept;
std::to_chars_result OwnGeneralChars(char* pFirst, char* pLast, double d, int nPrecision) noexcept;
// std::from_chars(first, last, d), chars_format::general.
std::from_chars_result OwnParseDoubleChars(const char* pFirst, const char* pLast, double& d) noexcept;

#if PELIDOR_OWN_STD_PIECES
inline std::to_chars_result ShortestChars(char* pFirst, char* pLast, double d) noexcept {
  return OwnShortestChars(pFirst, pLast, d);
}
inline std::to_chars_result ShortestChars(char* pFirst, char* pLast, float f) noexcept {
  return OwnShortestChars(pFirst, pLast, f);
}
inline std::to_chars_result FixedChars(char* pFirst, char* pLast, double d, int nPrecision) noexcept {
  return OwnFixedChars(pFirst, pLast, d, nPrecision);
}
inline std::to_chars_result GeneralChars(char* pFirst, char* pLast, double d, int nPrecision) noexcept {
  return OwnGeneralChars(pFirst, pLast, d, nPrecision);
}
inline std::from_chars_result ParseDoubleChars(const char* pFirst, const char* pLast, double& d) noexcept {
  return OwnParseDoubleChars(pFirst, pLast, d);
}
#else
inline std::to_chars_result ShortestChars(char* pFirst, char* pLast, double d) noexcept {
  return std::to_chars(pFirst, pLast, d);
}
inline std::to_chars_result ShortestChars(char* pFirst, char* pLast, float f) noexcept {
  return std::to_chars(pFirst, pLast, f);
}
inline std::to_chars_result FixedChars(char* pFirst, char* pLast, double d, int nPrecision) noexcept {
  return std::to_chars(pFirst, pLast, d, std::chars_format::fixed, nPrecision);
}
inline std::to_chars_result GeneralChars(char* pFirst, char* pLast, double d, int nPrecision) noexcept {
  return std::to_chars(pFirst, pLast, d, std::chars_format::general, nPrecision);
}
inline std::from_chars_result ParseDoubleChars(const char* pFirst, const char* pLast, double& d) noexcept {
  return std::from_chars(pFirst, pLast, d, std::chars_format::general);
}
#endif

}  // namespace ZENIT::PLATFORM
