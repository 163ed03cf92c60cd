/*
 * Implements splitmix64: NextU64 advances the state by a fixed step and mixes it, and the other
 * draws consume whole NextU64 results (Normal two per call), so the number of calls fixes the
 * sequence.
 */
#include "zelwriter/DeterministicRandom.h"

#include <cmath>
#include <numbers>

namespace ZENIT::ZELWRITER {

uint64_t CDeterministicRandom::NextU64() noexcept {
  uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double CDeterministicRandom::Uniform() noexcept {
  // The top 53 bits fill a double's mantissa exactly, so the largest result is 1 - 2^-53.
  return static_cast<double>(NextU64() >> 11) * 0x1.0p-53;
}

uint32_t CDeterministicRandom::Below(uint32_t nBound) noexcept {
  // Keeps the high half of (top 32 bits × nBound), e.g. top bits 2^31 and nBound 10 give 5.
  return static_cast<uint32_t>((NextU64() >> 32) * nBound >> 32);
}

double CDeterministicRandom::Normal() noexcept {
  // 1 - Uniform() lies in (0, 1], so the logarithm is finite.
  const double dRadius = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
  return dRadius * std::cos(2.0 * std::numbers::pi * Uniform());
}

}  // namespace ZENIT::ZELWRITER
