#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VUDA/VUDAGeneric/IVarTab.h"
#include "VUDA/VUDAZel/LinePayloadReader.h"
#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"
#include "VUDA/VUDAZel/ZelSpectrumIndexEntry.h"

namespace ZENIT::VUDA::ZEL {
class CGenericVarTab;
struct CGenericVarTabEntry;
}  // namespace ZENIT::VUDA::ZEL

namespace ZENIT::VUDA::READ {

// The acquisition parameters of one spectrum: the values of its line payload's values
// sub-record joined with the module's variable descriptions (data item 1010), one CParameter
// per described value of type float or integer, ordered by ascending variable ID. The records
// are read at construction, which throws what reading them throws (foundation exceptions for a
// damaged description record, CVUDAZrlException for a lying line payload); a spectrum without
// line payload or values has no parameters. Each parameter is made when it is asked for: most
// clients keep a few of them, by name.
class CZelVarTab : public IVarTab {
public:
  CZelVarTab(CSharedTamrel spTamrel, const SZelSpectrumIndexEntry& entry);
  CZelVarTab(const CZelVarTab&) = delete;
  CZelVarTab& operator=(const CZelVarTab&) = delete;

  CRetCode GetParameterCount(int32_t& nCount) override;
  // A position at or past the count: CVUDAInvalidIndex code 36 as a warning, parameter unchanged.
  CRetCode GetParameterAt(CParameter& parameter, int32_t nPosition) override;
  bool PeekParameterNamesAt(int32_t nPosition, std::string_view& svInternalName,
                            std::string_view& svDisplayName) override;
  CRetCode GetParameter(CParameter& parameter, const std::string& strName) override;
  CRetCode GetEnum(std::vector<std::string>& vecTexts, const std::string& strName) override;

  // The parameter a value pair makes with its description; false (nothing made) when no
  // description has the pair's ID or its value type is neither float nor integer.
  static bool MakeParameter(const ZEL::CGenericVarTab& table, const ZEL::SVariableValuePair& pair,
                            CParameter& parameter);

private:
  // A value that makes a parameter, with its description (held by m_spTable).
  struct SValue {
    ZEL::SVariableValuePair pair;
    const ZEL::CGenericVarTabEntry* pEntry = nullptr;
  };
  // Whether a described value makes a parameter: its type is float or integer.
  static bool MakesParameter(const ZEL::CGenericVarTabEntry& entry);
  static void MakeParameter(const ZEL::CGenericVarTab& table, const ZEL::CGenericVarTabEntry& entry,
                            const ZEL::SVariableValuePair& pair, CParameter& parameter);

  CSharedTamrel m_spTamrel;
  SZelSpectrumIndexEntry m_entry;
  std::shared_ptr<const ZEL::CGenericVarTab> m_spTable;
  // By ascending variable ID; the first value of an ID that comes twice.
  std::vector<SValue> m_vecValues;
  int32_t m_nCount = 0;
};

}  // namespace ZENIT::VUDA::READ
