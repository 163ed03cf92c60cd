#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace ZENIT::ZELWRITER {

// A typed value of the variable table records. Stored form: magic of "CVariableVal", version
// 1.1, type (u32), then by type: 1 a float, 2 and 3 a 32-bit integer, 5 nothing. Readers reject
// every other type, so EncodeTo throws std::invalid_argument for it.
class CVariableVal {
public:
  static CVariableVal Float(float fValue) { return {1, fValue, 0}; }
  static CVariableVal Integer(int32_t nValue, uint32_t nType = 2) { return {nType, 0.0f, nValue}; }
  static CVariableVal None() { return {5, 0.0f, 0}; }

  void EncodeTo(ZRL::GENERIC::CBinary& binary) const;

  uint32_t m_nType = 5;
  float m_fValue = 0.0f;
  int32_t m_nValue = 0;
};

// The description of one variable. Stored in this order: ID, value type, internal name (only
// from table version 1.1 on), display name, group index (signed 16-bit), unit, display format,
// description, enumerated keys and their texts (two "CStringArray"s), four CVariableVal values.
struct CGenericVarTabEntry {
  uint32_t m_nVariableId = 0;
  uint32_t m_nValueType = 1;
  std::string m_strInternalName;
  std::string m_strDisplayName;
  int16_t m_nGroupIndex = 0;
  std::string m_strUnit;
  std::string m_strFormat;  // printf-style, or beginning with "D" (date) or "T" (time), or empty
  std::string m_strDescription;
  std::vector<std::string> m_vecEnumKeys;   // numbers written as text
  std::vector<std::string> m_vecEnumTexts;  // at the same positions as the keys
  std::array<CVariableVal, 4> m_arValues;   // range and step details readers keep as read

  void EncodeTo(ZRL::GENERIC::CBinary& binary, const ZRL::GENERIC::CVersionNumber& version) const;
};

// The variable descriptions of one acquisition module, data item 1010. Stored form: magic of
// "CGenericVarTab", version, group names ("CStringArray"), entry count (u32), the entries.
// Encode throws std::invalid_argument when an entry's enumerated keys and texts differ in
// number or its group index lies outside the group names.
class CGenericVarTab {
public:
  ZRL::GENERIC::CVersionNumber m_version{1, 1};
  std::vector<std::string> m_vecGroupNames;
  std::vector<CGenericVarTabEntry> m_vecEntries;

  ZRL::GENERIC::CBinary Encode() const;
  const CGenericVarTabEntry* Find(uint32_t nVariableId) const;
};

}  // namespace ZENIT::ZELWRITER
