#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VUDA/VUDAGeneric/IVarTab.h"
#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"
#include "VUDA/VUDAZel/ZelSpectrumIndexEntry.h"

namespace ZENIT::VUDA::ZEL {
class CGenericVarTab;
struct SVariableValuePair;
}  // namespace ZENIT::VUDA::ZEL

namespace ZENIT::VUDA::READ {

// The acquisition parameters of one spectrum: the values of its line payload's values
// sub-record joined with the module's variable descriptions (data item 1010), one CParameter
// per described value of type float or integer, ordered by ascending variable ID. Built
// completely at construction, which throws what reading the records throws (foundation
// exceptions for a damaged description record, CVUDAZrlException for a lying line payload);
// a spectrum without line payload or values has no parameters.
class CZelVarTab : public IVarTab {
public:
  CZelVarTab(CSharedTamrel spTamrel, const SZelSpectrumIndexEntry& entry);
  CZelVarTab(const CZelVarTab&) = delete;
  CZelVarTab& operator=(const CZelVarTab&) = delete;

  CRetCode GetParameterCount(int32_t& nCount) override;
  // A position at or past the count: CVUDAInvalidIndex code 36 as a warning, parameter unchanged.
  CRetCode GetParameterAt(CParameter& parameter, int32_t nPosition) override;
  CRetCode GetParameter(CParameter& parameter, const std::string& strName) override;
  CRetCode GetEnum(std::vector<std::string>& vecTexts, const std::string& strName) override;

  // The parameter a value pair makes with its description; false (nothing made) when no
  // description has the pair's ID or its value type is neither float nor integer.
  static bool MakeParameter(const ZEL::CGenericVarTab& table, const ZEL::SVariableValuePair& pair,
                            CParameter& parameter);

private:
  CSharedTamrel m_spTamrel;
  SZelSpectrumIndexEntry m_entry;
  // By ascending variable ID; the first value of an ID that comes twice.
  std::vector<std::pair<uint32_t, CParameter>> m_vecParameters;
  int32_t m_nCount = 0;
};

}  // namespace ZENIT::VUDA::READ
