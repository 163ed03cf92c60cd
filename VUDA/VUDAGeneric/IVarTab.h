#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "VUDA/VUDAGeneric/Parameter.h"
#include "VUDA/VUDAGeneric/RetCode.h"

namespace ZENIT::VUDA::READ {

// The acquisition parameters of one spectrum, each a CParameter with its value and attributes,
// addressed by a 0-based position below the count.
class IVarTab {
public:
  virtual CRetCode GetParameterCount(int32_t& nCount) = 0;
  virtual CRetCode GetParameterAt(CParameter& parameter, int32_t nPosition) = 0;
  // The internal and display names of the parameter at nPosition without making the parameter:
  // a client that keeps a few named parameters of many asks this first. False for a position out
  // of range, or when the table cannot tell the names without making the parameter (then only
  // GetParameterAt says what it is). The views last as long as the table.
  virtual bool PeekParameterNamesAt(int32_t nPosition, std::string_view& svInternalName,
                                    std::string_view& svDisplayName) = 0;
  // By internal name.
  virtual CRetCode GetParameter(CParameter& parameter, const std::string& strName) = 0;
  // The enumerated value texts of a variable, by internal name.
  virtual CRetCode GetEnum(std::vector<std::string>& vecTexts, const std::string& strName) = 0;
  virtual ~IVarTab() = default;
};

}  // namespace ZENIT::VUDA::READ
