#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"

namespace ZENIT::ZRL::GENERIC {
class CBinary;
class CBinaryReader;
}  // namespace ZENIT::ZRL::GENERIC

namespace Tamrel {

// A user record (block type DATABLOCK_DS_LS_USER): the ID and the name (first string) by which
// the analysis record's operator is found. Stored form, integers u32, version 1.0 only:
//   magic "CUserEntry", version 1.0; user ID low, high, value; 3 strings; 2 values
class CUserEntry {
public:
  // Another version fails with CZrlSuppException 29, a wrong magic with 22, a short record 21.
  void ReadFrom(ZENIT::ZRL::GENERIC::CBinaryReader& reader);
  void WriteTo(ZENIT::ZRL::GENERIC::CBinary& binary) const;

  const std::string& GetName() const noexcept { return m_strName; }

  uint32_t m_nUserIdLow = RECORD_UNSET;
  uint32_t m_nUserIdHigh = RECORD_UNSET;
  uint32_t m_nValue = RECORD_UNSET;
  std::string m_strName;
  std::string m_strText2;
  std::string m_strText3;
  std::array<uint32_t, 2> m_arnValues2 = {RECORD_UNSET, RECORD_UNSET};
};

}  // namespace Tamrel
