#pragma once

#include <cstdint>

namespace Tamrel {

// One option value of a block or a search key: absent, a wildcard (matches any present value),
// or a present signed 32-bit value. Matches() is the search rule; an absent search value matches
// only an absent entry value.
struct OptionalLong {
  bool m_bAbsent = true;
  bool m_bWildcard = false;
  int32_t m_nValue = 0;

  OptionalLong() noexcept = default;
  // A present value.
  OptionalLong(int32_t nValue) noexcept : m_bAbsent(false), m_nValue(nValue) {}  // NOLINT: implicit on purpose
  OptionalLong(bool bAbsent, bool bWildcard, int32_t nValue) noexcept
      : m_bAbsent(bAbsent), m_bWildcard(bWildcard), m_nValue(nValue) {}

  static OptionalLong Absent() noexcept { return {}; }
  static OptionalLong Wildcard() noexcept { return {false, true, -1}; }

  bool IsPresent() const noexcept { return !m_bAbsent; }

  // Whether this search value matches the value stored in an entry.
  bool Matches(const OptionalLong& entry) const noexcept {
    if (m_bAbsent) return entry.m_bAbsent;
    if (entry.m_bAbsent) return false;
    if (m_bWildcard || entry.m_bWildcard) return true;
    return m_nValue == entry.m_nValue;
  }

  friend bool operator==(const OptionalLong& a, const OptionalLong& b) noexcept {
    if (a.m_bAbsent || b.m_bAbsent) return a.m_bAbsent == b.m_bAbsent;
    return a.m_bWildcard == b.m_bWildcard && a.m_nValue == b.m_nValue;
  }
};

}  // namespace Tamrel
