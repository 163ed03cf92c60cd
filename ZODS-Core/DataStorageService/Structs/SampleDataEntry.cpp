/*
 * Reads and writes the sample record in layouts 2.0 and 2.1. Version 2.1 adds a date-time and a
 * string after the name, and extra values after the second value group. ReadFrom and WriteTo test
 * the version at the same points, so the fields stay in stream order.
 */
#include "ZODS-Core/DataStorageService/Structs/SampleDataEntry.h"

#include "ZODS-Core/DataStorageService/Structs/RecordMagics.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::CBinary;
using ZENIT::ZRL::GENERIC::CBinaryReader;
using ZENIT::ZRL::GENERIC::CVersionNumber;

namespace {

const CVersionNumber V2_0(2, 0);
const CVersionNumber V2_1(2, 1);

}  // namespace

void CSampleDataEntry::ReadFrom(CBinaryReader& reader) {
  reader >> MagicSampleDataEntry();
  const CVersionNumber version =
      ReadVersionOneOf(reader, V2_0, V2_1, SAMPLE_VERSION_TEXT, SAMPLE_SOURCE_UNIT, SAMPLE_VERSION_LINE);
  m_version = version;
  const bool bV21 = version == V2_1;
  for (uint32_t& n : m_arnValues2a) reader >> n;
  reader >> m_strName;
  // For 2.0 the date-time and the second string are absent and keep their fresh values.
  if (bV21) reader >> m_dateTime >> m_strText2;
  for (uint32_t& n : m_arnValues2b) reader >> n;
  if (bV21)
    for (uint32_t& n : m_arnValuesV21) reader >> n;
  for (uint32_t& n : m_arnValues2c) reader >> n;
}

void CSampleDataEntry::WriteTo(CBinary& binary) const {
  binary << MagicSampleDataEntry() << m_version;
  const bool bV21 = m_version == V2_1;
  for (uint32_t n : m_arnValues2a) binary << n;
  binary << m_strName;
  if (bV21) binary << m_dateTime << m_strText2;
  for (uint32_t n : m_arnValues2b) binary << n;
  if (bV21)
    for (uint32_t n : m_arnValuesV21) binary << n;
  for (uint32_t n : m_arnValues2c) binary << n;
}

}  // namespace Tamrel
