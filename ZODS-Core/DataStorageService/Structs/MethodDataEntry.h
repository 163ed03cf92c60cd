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

// The acquisition method record (block type DATABLOCK_DS_METHOD); the analysis layer needs only
// its name, the second string. Stored form, integers u32, versions 3.0 and 3.1 only:
//   magic "CMethodDataEntry", version; 3 values; 2 strings; CDateTime; 4 values; string; value;
//   3 bools; bool (3.1 only, false for 3.0); bool; 6 values
class CMethodDataEntry {
public:
  // Another version fails with CZrlSuppException 22 (METHOD_VERSION_TEXT); a wrong magic also
  // with 22, a short record with 21.
  void ReadFrom(ZENIT::ZRL::GENERIC::CBinaryReader& reader);
  void WriteTo(ZENIT::ZRL::GENERIC::CBinary& binary) const;

  const std::string& GetName() const noexcept { return m_strName; }

  ZENIT::ZRL::GENERIC::CVersionNumber m_version{3, 1};
  std::array<uint32_t, 3> m_arnValues3 = {RECORD_UNSET, RECORD_UNSET, RECORD_UNSET};
  std::string m_strText1;
  std::string m_strName;
  ZENIT::ZRL::GENERIC::CDateTime m_dateTime;
  std::array<uint32_t, 4> m_arnValues4 = {RECORD_UNSET, RECORD_UNSET, RECORD_UNSET, RECORD_UNSET};
  std::string m_strText3;
  uint32_t m_nValue = RECORD_UNSET;
  std::array<bool, 3> m_arbFlags3 = {};
  bool m_bFlagV31 = false;
  bool m_bFlag = false;
  std::array<uint32_t, 6> m_arnValues6 = {RECORD_UNSET, RECORD_UNSET, RECORD_UNSET,
                                          RECORD_UNSET, RECORD_UNSET, RECORD_UNSET};
};

}  // namespace Tamrel
