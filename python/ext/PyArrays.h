#pragma once
// Hands C++ arrays to numpy without copying: the C++ buffer becomes the array's memory and an
// owner capsule frees it with the array.

#include <nanobind/nanobind.h>
#include <nanobind/ndarray.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ZENIT::PYTHON {

template <class T>
using TArray = nanobind::ndarray<nanobind::numpy, T, nanobind::ndim<1>>;

// Hands a part of an array shared with others to numpy without copying: the numpy array holds
// its share of the owner, which lives as long as the last array that shows part of it.
template <class T, class TOwner>
TArray<T> ShareToArray(std::span<T> span, std::shared_ptr<TOwner> spOwner) {
  auto* pOwner = new std::shared_ptr<TOwner>(std::move(spOwner));
  nanobind::capsule owner(pOwner, [](void* p) noexcept { delete static_cast<std::shared_ptr<TOwner>*>(p); });
  return TArray<T>(span.data(), {span.size()}, owner);
}

// A vector handed over whole: its buffer becomes the array's memory.
template <class T>
TArray<T> MoveToArray(std::vector<T>&& vec) {
  const auto spOwned = std::make_shared<std::vector<T>>(std::move(vec));
  return ShareToArray(std::span<T>(*spOwned), spOwned);
}

// Spectrum indices as numpy hands them over (int64, any order), checked to fit the access
// layer's 32-bit index; whether the analysis has them is for the reader to say.
using TIndexArray = nanobind::ndarray<const int64_t, nanobind::ndim<1>, nanobind::c_contig, nanobind::device::cpu>;

inline std::vector<int32_t> IndicesOf(const TIndexArray& indices) {
  std::vector<int32_t> vecIndices;
  vecIndices.reserve(indices.shape(0));
  for (size_t i = 0; i < indices.shape(0); ++i) {
    const int64_t nIndex = indices(i);
    if (nIndex < 0 || nIndex > std::numeric_limits<int32_t>::max())
      throw std::out_of_range("spectrum index " + std::to_string(nIndex) + " out of range");
    vecIndices.push_back(static_cast<int32_t>(nIndex));
  }
  return vecIndices;
}

}  // namespace ZENIT::PYTHON
