#pragma once

#include <cstdint>

namespace ZENIT::ZELWRITER {

// A small seeded random source (splitmix64) whose sequence is fixed by the seed alone, unlike the
// standard library's distributions, whose results differ between library implementations.
class CDeterministicRandom {
public:
  explicit CDeterministicRandom(uint64_t nSeed) noexcept : m_nState(nSeed) {}

  uint64_t NextU64() noexcept;
  // Uniform in [0, 1).
  double Uniform() noexcept;
  // Uniform in [dLow, dHigh).
  double Uniform(double dLow, double dHigh) noexcept { return dLow + (dHigh - dLow) * Uniform(); }
  // Uniform integer in [0, nBound); nBound > 0.
  uint32_t Below(uint32_t nBound) noexcept;
  // Standard normal (Box-Muller; one value per call).
  double Normal() noexcept;

private:
  uint64_t m_nState;
};

}  // namespace ZENIT::ZELWRITER
