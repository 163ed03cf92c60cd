#pragma once
// Runs a statement that must throw CZrlSuppException and hands back the exception for checks.

#include <gtest/gtest.h>

#include <optional>

#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::ZRL::GENERIC::TEST {

template <typename TFunction>
std::optional<CZrlSuppException> CatchZrl(TFunction&& function) {
  try {
    function();
  } catch (const CZrlSuppException& e) {
    return e;
  }
  return std::nullopt;
}

// The library code of the exception thrown, or -1 when none was.
template <typename TFunction>
int64_t ThrownCode(TFunction&& function) {
  auto e = CatchZrl(function);
  return e ? static_cast<int64_t>(e->GetLibraryErrorCode()) : -1;
}

}  // namespace ZENIT::ZRL::GENERIC::TEST
