/*
 * Reads and writes the acquisition method record in its two layouts, 3.0 and 3.1, which differ by
 * one bool. ReadVersionOneOf rejects any other version before m_version or any field changes.
 */
#include "ZODS-Core/DataStorageService/Structs/MethodDataEntry.h"

#include "ZODS-Core/DataStorageService/Structs/RecordMagics.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::CBinary;
using ZENIT::ZRL::GENERIC::CBinaryReader;
using ZENIT::ZRL::GENERIC::CVersionNumber;

namespace {

const CVersionNumber V3_0(3, 0);
const CVersionNumber V3_1(3, 1);

}  // namespace

void CMethodDataEntry::ReadFrom(CBinaryReader& reader) {
  reader >> MagicMethodDataEntry();
  const CVersionNumber version =
      ReadVersionOneOf(reader, V3_0, V3_1, METHOD_VERSION_TEXT, METHOD_SOURCE_UNIT, METHOD_VERSION_LINE);
  m_version = version;
  for (uint32_t& n : m_arnValues3) reader >> n;
  reader >> m_strText1 >> m_strName >> m_dateTime;
  for (uint32_t& n : m_arnValues4) reader >> n;
  reader >> m_strText3 >> m_nValue;
  for (bool& b : m_arbFlags3) reader >> b;
  // The 3.1-only bool sits between the three flags and the last bool. For 3.0 it keeps its fresh
  // false.
  if (version == V3_1) reader >> m_bFlagV31;
  reader >> m_bFlag;
  for (uint32_t& n : m_arnValues6) reader >> n;
}

void CMethodDataEntry::WriteTo(CBinary& binary) const {
  binary << MagicMethodDataEntry() << m_version;
  for (uint32_t n : m_arnValues3) binary << n;
  binary << m_strText1 << m_strName << m_dateTime;
  for (uint32_t n : m_arnValues4) binary << n;
  binary << m_strText3 << m_nValue;
  for (bool b : m_arbFlags3) binary << b;
  // Mirrors the read: the bool is written only for 3.1, so a 3.0 record keeps its shorter layout.
  if (m_version == V3_1) binary << m_bFlagV31;
  binary << m_bFlag;
  for (uint32_t n : m_arnValues6) binary << n;
}

}  // namespace Tamrel
