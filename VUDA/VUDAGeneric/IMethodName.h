#pragma once

#include <string>

#include "VUDA/VUDAGeneric/RetCode.h"

namespace ZENIT::VUDA::READ {

// The name of the acquisition method, offered as a second interface of an analysis object and
// found by a run-time query (dynamic_cast) on it.
class IMethodName {
public:
  virtual CRetCode GetMethodName(std::string& strName) = 0;
  virtual ~IMethodName() = default;
};

}  // namespace ZENIT::VUDA::READ
