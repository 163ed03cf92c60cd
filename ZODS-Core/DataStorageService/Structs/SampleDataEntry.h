#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZRL/ZRLGeneric/DateTime.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace ZENIT::ZRL::GENERIC {
class CBinary;
class CBinaryReader;
}  // namespace ZENIT::ZRL::GENERIC

namespace Tamrel {

// The sample record (block type DATABLOCK_DS_SAMPLE); the analysis layer needs its name, the
// first string. Stored form, integers u32, versions 2.0 and 2.1 only:
//   magic "CSampleDataEntry", version; 2 values; string; CDateTime (2.1); string (2.1);
//   2 values; 4 values (2.1); 2 values
// A 2.0 record keeps a zero date-time and RECORD_UNSET in the four 2.1 values.
class CSampleDataEntry {
public:
  // Another version fails with CZrlSuppException 22 (SAMPLE_VERSION_TEXT); a wrong magic also
  // with 22, a short record with 21.
  void ReadFrom(ZENIT::ZRL::GENERIC::CBinaryReader& reader);
  void WriteTo(ZENIT::ZRL::GENERIC::CBinary& binary) const;

  const std::string& GetName() const noexcept { return m_strName; }

  ZENIT::ZRL::GENERIC::CVersionNumber m_version{2, 1};
  std::array<uint32_t, 2> m_arnValues2a = {RECORD_UNSET, RECORD_UNSET};
  std::string m_strName;
  ZENIT::ZRL::GENERIC::CDateTime m_dateTime;
  std::string m_strText2;
  std::array<uint32_t, 2> m_arnValues2b = {RECORD_UNSET, RECORD_UNSET};
  std::array<uint32_t, 4> m_arnValuesV21 = {RECORD_UNSET, RECORD_UNSET, RECORD_UNSET, RECORD_UNSET};
  std::array<uint32_t, 2> m_arnValues2c = {RECORD_UNSET, RECORD_UNSET};
};

}  // namespace Tamrel
