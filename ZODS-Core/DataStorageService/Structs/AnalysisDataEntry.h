#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZRL/ZRLGeneric/DateTimeTZI.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace ZENIT::ZRL::GENERIC {
class CBinary;
class CBinaryReader;
}  // namespace ZENIT::ZRL::GENERIC

namespace Tamrel {

// The analysis record (block type DATABLOCK_DS_ANALYSIS): the analysis ID, the IDs of its
// method, sample and operator, when it was acquired and whether the acquisition still runs.
// Stored form, every integer u32, fields by the version V read from the stream (not checked):
//   magic "CAnalysisDataEntry", version V
//   V >= 1.0: analysis ID low, high; string; 14 values (method ID at 1st/2nd, sample ID at
//             5th/6th, operator ID at 11th/12th)
//   V >= 2.0: one value
//   V == 1.0: CDateTime (zone fields 0) | V >= 1.1: CDateTimeTZI
//   V >= 1.0: string, bool, string; value; 4 bools; 4 values
//   V >= 2.0: 2 values
//   V >= 2.1: status (10 for older versions)
// Fields that are not read keep their fresh values: RECORD_UNSET, empty, false, zero, status 0.
class CAnalysisDataEntry {
public:
  // Throws CZrlSuppException 22 on a wrong magic, 21 on a short record.
  void ReadFrom(ZENIT::ZRL::GENERIC::CBinaryReader& reader);
  // Writes the fields of m_version (which must be set); for tools and tests.
  void WriteTo(ZENIT::ZRL::GENERIC::CBinary& binary) const;

  uint32_t GetMethodIdLow() const noexcept { return m_arnValues[ANALYSIS_VALUE_METHOD_ID]; }
  uint32_t GetMethodIdHigh() const noexcept { return m_arnValues[ANALYSIS_VALUE_METHOD_ID + 1]; }
  uint32_t GetSampleIdLow() const noexcept { return m_arnValues[ANALYSIS_VALUE_SAMPLE_ID]; }
  uint32_t GetSampleIdHigh() const noexcept { return m_arnValues[ANALYSIS_VALUE_SAMPLE_ID + 1]; }
  uint32_t GetOperatorIdLow() const noexcept { return m_arnValues[ANALYSIS_VALUE_OPERATOR_ID]; }
  uint32_t GetOperatorIdHigh() const noexcept { return m_arnValues[ANALYSIS_VALUE_OPERATOR_ID + 1]; }

  ZENIT::ZRL::GENERIC::CVersionNumber m_version;
  uint32_t m_nAnalysisIdLow = RECORD_UNSET;
  uint32_t m_nAnalysisIdHigh = RECORD_UNSET;
  std::string m_strText1;
  std::array<uint32_t, ANALYSIS_VALUE_COUNT> m_arnValues = Unset<ANALYSIS_VALUE_COUNT>();
  uint32_t m_nValueV2 = RECORD_UNSET;
  ZENIT::ZRL::GENERIC::CDateTimeTZI m_acquisitionDateTime;
  std::string m_strText2;
  bool m_bFlag = false;
  std::string m_strText3;
  uint32_t m_nValue = RECORD_UNSET;
  std::array<bool, 4> m_arbFlags = {};
  std::array<uint32_t, 4> m_arnValues4 = Unset<4>();
  std::array<uint32_t, 2> m_arnValuesV2 = Unset<2>();
  uint32_t m_nStatus = 0;

private:
  template <size_t N>
  static constexpr std::array<uint32_t, N> Unset() {
    std::array<uint32_t, N> arr{};
    arr.fill(RECORD_UNSET);
    return arr;
  }
};

}  // namespace Tamrel
