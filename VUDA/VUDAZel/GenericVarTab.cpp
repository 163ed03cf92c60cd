/*
 * Reads a variable table record into a temporary and moves it in whole, so a read that throws
 * leaves the previous table as it was. Entries keep their stored order, and a hash map from ID to
 * position serves Find.
 */
#include "VUDA/VUDAZel/GenericVarTab.h"

#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"

namespace ZENIT::VUDA::ZEL {

using ZRL::GENERIC::CBinaryReader;
using ZRL::GENERIC::CVersionNumber;

namespace {

const ZRL::GENERIC::CMagicNumber& MagicGenericVarTab() {
  static const ZRL::GENERIC::CMagicNumber magic(NAME_CGENERICVARTAB);
  return magic;
}

void ReadEntry(CBinaryReader& reader, const CVersionNumber& version, CGenericVarTabEntry& entry) {
  reader >> entry.m_nVariableId >> entry.m_nValueType;
  // Tables older than 1.1 carry no internal name, so it stays empty for them.
  if (version >= CVersionNumber(VARTAB_INTERNAL_NAME_MAJOR, VARTAB_INTERNAL_NAME_MINOR))
    reader >> entry.m_strInternalName;
  reader >> entry.m_strDisplayName >> entry.m_nGroupIndex >> entry.m_strUnit >> entry.m_strFormat >>
      entry.m_strDescription >> entry.m_vecEnumKeys >> entry.m_vecEnumTexts;
  // The record stores no count for these values; exactly the fixed four are read in turn.
  for (CVariableVal& value : entry.m_arValues) reader >> value;
}

}  // namespace

void CGenericVarTab::Read(CBinaryReader& reader) {
  CGenericVarTab table;
  uint32_t nCount = 0;
  reader >> MagicGenericVarTab() >> table.m_version >> table.m_vecGroupNames >> nCount;
  // The count is not trusted for a reservation: the entries run out of bytes first if it lies.
  for (uint32_t i = 0; i < nCount; ++i) {
    CGenericVarTabEntry entry;
    ReadEntry(reader, table.m_version, entry);
    // emplace does not overwrite, so a duplicate ID keeps the first entry's position. For example,
    // IDs 5, 7, 5 map 5 to position 0.
    table.m_mapPositionById.emplace(entry.m_nVariableId, table.m_vecEntries.size());
    table.m_vecEntries.push_back(std::move(entry));
  }
  *this = std::move(table);
}

const CGenericVarTabEntry* CGenericVarTab::Find(uint32_t nVariableId) const {
  const auto it = m_mapPositionById.find(nVariableId);
  // The pointer is into m_vecEntries and becomes invalid when the next Read replaces the table.
  return it == m_mapPositionById.end() ? nullptr : &m_vecEntries[it->second];
}

std::string CGenericVarTab::GetGroupName(int16_t nGroupIndex) const {
  if (nGroupIndex < 0 || static_cast<size_t>(nGroupIndex) >= m_vecGroupNames.size()) return {};
  return m_vecGroupNames[static_cast<size_t>(nGroupIndex)];
}

}  // namespace ZENIT::VUDA::ZEL
