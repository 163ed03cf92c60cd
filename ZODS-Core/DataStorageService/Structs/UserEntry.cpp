/*
 * Reads and writes the user record field by field in the stored order that the header lays out,
 * through the shared binary reader and writer.
 */
#include "ZODS-Core/DataStorageService/Structs/UserEntry.h"

#include "ZODS-Core/DataStorageService/Structs/RecordMagics.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::CBinary;
using ZENIT::ZRL::GENERIC::CBinaryReader;
using ZENIT::ZRL::GENERIC::CVersionNumber;

void CUserEntry::ReadFrom(CBinaryReader& reader) {
  reader >> MagicUserEntry();
  CVersionNumber version(1, 0);  // set: the stream itself rejects any other version
  reader >> version;
  reader >> m_nUserIdLow >> m_nUserIdHigh >> m_nValue >> m_strName >> m_strText2 >> m_strText3;
  // The two trailing values are read in array order, after the three strings.
  for (uint32_t& n : m_arnValues2) reader >> n;
}

// Mirrors ReadFrom step for step, so changing the order in one without the other breaks stored
// records.
void CUserEntry::WriteTo(CBinary& binary) const {
  binary << MagicUserEntry() << CVersionNumber(1, 0) << m_nUserIdLow << m_nUserIdHigh << m_nValue
         << m_strName << m_strText2 << m_strText3;
  for (uint32_t n : m_arnValues2) binary << n;
}

}  // namespace Tamrel
