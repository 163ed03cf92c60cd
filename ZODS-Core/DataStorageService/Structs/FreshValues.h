#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ZENIT::ZODS {

// The value a record's integers hold before they are read: -1, as stored records use it for
// "none".
template <size_t N>
constexpr std::array<int32_t, N> FreshValues() {
  std::array<int32_t, N> arr{};
  arr.fill(-1);
  return arr;
}

}  // namespace ZENIT::ZODS
