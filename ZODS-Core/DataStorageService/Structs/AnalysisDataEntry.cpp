/*
 * Reads and writes the analysis record, whose layout branches on the version stored right after
 * the magic. ReadFrom and WriteTo take the same branches in the same order, so a record read and
 * written back keeps its layout. WriteTo branches on m_version, which ReadFrom sets from the
 * stream.
 */
#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"

#include "ZODS-Core/DataStorageService/Structs/RecordMagics.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::CBinary;
using ZENIT::ZRL::GENERIC::CBinaryReader;
using ZENIT::ZRL::GENERIC::CDateTime;
using ZENIT::ZRL::GENERIC::CVersionNumber;

namespace {

const CVersionNumber V1_0(1, 0);
const CVersionNumber V1_1(1, 1);
const CVersionNumber V2_0(2, 0);
const CVersionNumber V2_1(2, 1);

}  // namespace

void CAnalysisDataEntry::ReadFrom(CBinaryReader& reader) {
  reader >> MagicAnalysisDataEntry();
  CVersionNumber version;  // unset: learns whatever version is stored
  reader >> version;
  m_version = version;
  // Status came with 2.1; every older record, even one that holds nothing else, reads as legacy.
  m_nStatus = ANALYSIS_STATUS_LEGACY;
  // A record older than 1.0 holds only the magic and the version. Every other field keeps its
  // fresh value, apart from the legacy status set above.
  if (version < V1_0) return;
  reader >> m_nAnalysisIdLow >> m_nAnalysisIdHigh >> m_strText1;
  for (uint32_t& n : m_arnValues) reader >> n;
  // The 2.0 value sits before the date, so it has to be read here and not with the later 2.0
  // fields.
  if (version >= V2_0) reader >> m_nValueV2;
  if (version == V1_0) {
    CDateTime dateTime;
    reader >> dateTime;
    // Version 1.0 stored no zone, so the plain date-time is wrapped with the zone fields false and
    // 0.
    m_acquisitionDateTime = ZENIT::ZRL::GENERIC::CDateTimeTZI(dateTime, false, 0);
  } else if (version >= V1_1) {
    reader >> m_acquisitionDateTime;
  }
  reader >> m_strText2 >> m_bFlag >> m_strText3 >> m_nValue;
  for (bool& b : m_arbFlags) reader >> b;
  for (uint32_t& n : m_arnValues4) reader >> n;
  if (version >= V2_0)
    for (uint32_t& n : m_arnValuesV2) reader >> n;
  if (version >= V2_1) reader >> m_nStatus;
}

void CAnalysisDataEntry::WriteTo(CBinary& binary) const {
  binary << MagicAnalysisDataEntry() << m_version;
  if (m_version < V1_0) return;
  binary << m_nAnalysisIdLow << m_nAnalysisIdHigh << m_strText1;
  for (uint32_t n : m_arnValues) binary << n;
  if (m_version >= V2_0) binary << m_nValueV2;
  if (m_version == V1_0)
    binary << static_cast<const CDateTime&>(m_acquisitionDateTime);
  else if (m_version >= V1_1)
    binary << m_acquisitionDateTime;
  binary << m_strText2 << m_bFlag << m_strText3 << m_nValue;
  for (bool b : m_arbFlags) binary << b;
  for (uint32_t n : m_arnValues4) binary << n;
  if (m_version >= V2_0)
    for (uint32_t n : m_arnValuesV2) binary << n;
  if (m_version >= V2_1) binary << m_nStatus;
}

}  // namespace Tamrel
