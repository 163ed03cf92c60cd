/*
 * Serializes the variable table. Encode checks every entry first, then writes the magic, version,
 * group names and entry count, followed by each entry. An entry's layout depends on the table
 * version, and it ends with its four CVariableVal range values. Find looks an entry up by ID.
 */
#include "zelwriter/VariableTable.h"

#include <stdexcept>

#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {

using ZRL::GENERIC::CBinary;
using ZRL::GENERIC::CMagicNumber;
using ZRL::GENERIC::CVersionNumber;

namespace {

const CMagicNumber& MagicVariableVal() {
  static const CMagicNumber magic(NAME_CVARIABLEVAL);
  return magic;
}

const CMagicNumber& MagicGenericVarTab() {
  static const CMagicNumber magic(NAME_CGENERICVARTAB);
  return magic;
}

}  // namespace

// Only the four known types are written, and the type is checked before any byte goes out.
void CVariableVal::EncodeTo(CBinary& binary) const {
  switch (m_nType) {
    case VARIABLE_TYPE_FLOAT:
    case VARIABLE_TYPE_INTEGER:
    case VARIABLE_TYPE_INTEGER_2:
    case VARIABLE_TYPE_NONE:
      break;
    default:
      throw std::invalid_argument("a CVariableVal of type " + std::to_string(m_nType) +
                                  " cannot be read back");
  }
  binary << MagicVariableVal() << CVersionNumber(VARIABLEVAL_VERSION_MAJOR, VARIABLEVAL_VERSION_MINOR)
         << m_nType;
  // After the type word, a float stores m_fValue, the two integer types store m_nValue, and NONE
  // stores nothing more.
  if (m_nType == VARIABLE_TYPE_FLOAT) binary << m_fValue;
  else if (m_nType != VARIABLE_TYPE_NONE) binary << m_nValue;
}

void CGenericVarTabEntry::EncodeTo(CBinary& binary, const CVersionNumber& version) const {
  binary << m_nVariableId << m_nValueType;
  if (version >= CVersionNumber(1, 1)) binary << m_strInternalName;
  binary << m_strDisplayName << m_nGroupIndex << m_strUnit << m_strFormat << m_strDescription
         << m_vecEnumKeys << m_vecEnumTexts;
  for (const CVariableVal& value : m_arValues) value.EncodeTo(binary);
}

CBinary CGenericVarTab::Encode() const {
  // All entries are checked before writing begins, so these errors leave no partial output; a bad
  // value type found later still throws, but only into the local binary.
  for (const CGenericVarTabEntry& entry : m_vecEntries) {
    if (entry.m_vecEnumKeys.size() != entry.m_vecEnumTexts.size())
      throw std::invalid_argument("variable " + std::to_string(entry.m_nVariableId) +
                                  " has enumerated keys and texts of different number");
    if (entry.m_nGroupIndex < 0 ||
        static_cast<size_t>(entry.m_nGroupIndex) >= m_vecGroupNames.size())
      throw std::invalid_argument("variable " + std::to_string(entry.m_nVariableId) +
                                  " names a group that does not exist");
  }
  CBinary binary;
  binary << MagicGenericVarTab() << m_version << m_vecGroupNames
         << static_cast<uint32_t>(m_vecEntries.size());
  for (const CGenericVarTabEntry& entry : m_vecEntries) entry.EncodeTo(binary, m_version);
  return binary;
}

// Linear search that returns the first entry with the ID, or nullptr if there is none. The pointer
// points into m_vecEntries and is valid only while that vector is unchanged.
const CGenericVarTabEntry* CGenericVarTab::Find(uint32_t nVariableId) const {
  for (const CGenericVarTabEntry& entry : m_vecEntries)
    if (entry.m_nVariableId == nVariableId) return &entry;
  return nullptr;
}

}  // namespace ZENIT::ZELWRITER
