#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "VUDA/VUDAZel/VariableVal.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace ZENIT::ZRL::GENERIC {
class CBinaryReader;
}  // namespace ZENIT::ZRL::GENERIC

namespace ZENIT::VUDA::ZEL {

// The description of one variable. Stored: ID, value type (1 float, 2 integer), the internal
// name only from table version 1.1 on, display name, group index (signed 16-bit), unit, display
// format, description, enumerated keys and texts (two "CStringArray"), four CVariableVal.
struct CGenericVarTabEntry {
  uint32_t m_nVariableId = 0;
  uint32_t m_nValueType = 0;
  std::string m_strDisplayName;
  std::string m_strInternalName;
  int16_t m_nGroupIndex = 0;
  std::string m_strUnit;
  // printf-style, or beginning with "D" (a date) or "T" (a time), or empty.
  std::string m_strFormat;
  std::string m_strDescription;
  std::vector<std::string> m_vecEnumKeys;   // numbers written as text
  std::vector<std::string> m_vecEnumTexts;  // at the same positions as the keys
  std::array<CVariableVal, VARTAB_ENTRY_VALUES> m_arValues;
};

// The variable descriptions of one acquisition module (data item 1010). Stored: magic of
// "CGenericVarTab" (code 22 when wrong), a version (any is accepted), the group names, the entry
// count, the entries. Read fails with the foundation's exceptions on a short or damaged record.
// Lookups by variable ID take constant time and find the first entry stored with that ID.
class CGenericVarTab {
public:
  // Replaces the table by the one read.
  void Read(ZRL::GENERIC::CBinaryReader& reader);

  const ZRL::GENERIC::CVersionNumber& GetVersion() const noexcept { return m_version; }
  const std::vector<std::string>& GetGroupNames() const noexcept { return m_vecGroupNames; }
  const std::vector<CGenericVarTabEntry>& GetEntries() const noexcept { return m_vecEntries; }
  // nullptr when no entry has the ID.
  const CGenericVarTabEntry* Find(uint32_t nVariableId) const;
  // The group's name; empty for an index outside the group names.
  std::string GetGroupName(int16_t nGroupIndex) const;

private:
  ZRL::GENERIC::CVersionNumber m_version;
  std::vector<std::string> m_vecGroupNames;
  std::vector<CGenericVarTabEntry> m_vecEntries;
  std::unordered_map<uint32_t, size_t> m_mapPositionById;
};

}  // namespace ZENIT::VUDA::ZEL
