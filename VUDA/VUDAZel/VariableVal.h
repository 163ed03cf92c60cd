#pragma once

#include <cstdint>

#include "VUDA/VUDAZel/PayloadFormat.h"

namespace ZENIT::ZRL::GENERIC {
class CBinaryReader;
}  // namespace ZENIT::ZRL::GENERIC

namespace ZENIT::VUDA::ZEL {

// A typed value of a variable description (range and step details the reader keeps as read).
// Stored form: magic of "CVariableVal", version 1.1 (another fails with code 29), type (u32),
// then by type: 1 a float, 2 and 3 a 32-bit integer, 5 nothing. Any other type fails with
// CZrlSuppException code 1 "Trying to read a CVariableVal of type INVALID".
class CVariableVal {
public:
  bool operator==(const CVariableVal&) const = default;

  uint32_t m_nType = VARIABLE_TYPE_NONE;
  float m_fValue = 0.0f;  // type 1
  int32_t m_nValue = 0;   // types 2 and 3
};

ZRL::GENERIC::CBinaryReader& operator>>(ZRL::GENERIC::CBinaryReader& reader, CVariableVal& value);

}  // namespace ZENIT::VUDA::ZEL
