#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ZENIT::EXPORT {

// The numpress codec an mzML array goes through before the optional zlib step: linear for
// m/z, slof or pic for intensities.
enum class ENumpress { None, Linear, Slof, Pic };

// A value a numpress codec cannot store (negative, not finite, too large); what() names it.
class CNumpressRangeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The three MS-Numpress codecs, byte for byte as other mzML readers decode them. Encoders
// append to a caller's buffer and throw CNumpressRangeError rather than store a value they
// cannot give back within their bound; decoders take the bytes of one array and throw
// std::runtime_error on bytes no encoder writes. Layouts (all integers little-endian):
//
//   linear  8-byte double fixed point f, the first two values as 32-bit round(x * f), then for
//           each further value the difference between round(x * f) and the linear
//           extrapolation 2 * previous - one before, in the half-byte integer form.
//   slof    8-byte fixed point f, then per value the 16-bit round(log(x + 1) * f).
//   pic     per value round(x) in the half-byte integer form; no header.
//
// Half-byte integer form of a 32-bit integer: one half-byte n, then the low 8 - n half-bytes
// from the least significant up. n <= 8 counts leading zero half-bytes; n > 8 counts n - 8
// leading 0xf half-bytes (negative numbers). Half-bytes fill each byte high half first; an odd
// count leaves the last byte's low half 0, which no integer starts with.
//
// Bounds, for the fixed points the Optimal* functions choose:
//   linear  |decoded - x| <= 0.5 / f + 2^-51 * |x|. Values 0 <= x, x * f < 2^31 for the first
//           two, |x * f| < 2^62 for the others, each extrapolation residual within 32 bits;
//           the chosen f keeps m/z arrays (any order) inside these limits.
//   slof    |decoded - x| <= (x + 1) * (exp(0.5 / f) - 1) (with a few units of 2^-52 on top):
//           a relative error of at most 0.5 / f on x + 1. Values 0 <= x, log(x + 1) * f < 65535.5.
//   pic     |decoded - x| <= 0.5. Values 0 <= x < 4294967295.5.
class CNumpress {
public:
  // The largest fixed point (the best precision) the codec can use for these values.
  static double OptimalLinearFixedPoint(const double* pValues, size_t nValues) noexcept;
  static double OptimalSlofFixedPoint(const double* pValues, size_t nValues) noexcept;

  static void EncodeLinear(const double* pValues, size_t nValues, double dFixedPoint, std::vector<uint8_t>& vecOut);
  static void EncodeSlof(const double* pValues, size_t nValues, double dFixedPoint, std::vector<uint8_t>& vecOut);
  static void EncodePic(const double* pValues, size_t nValues, std::vector<uint8_t>& vecOut);

  static std::vector<double> DecodeLinear(const uint8_t* pData, size_t nBytes);
  static std::vector<double> DecodeSlof(const uint8_t* pData, size_t nBytes);
  static std::vector<double> DecodePic(const uint8_t* pData, size_t nBytes);
};

}  // namespace ZENIT::EXPORT
