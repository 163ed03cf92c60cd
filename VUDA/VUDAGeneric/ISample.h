#pragma once

#include <cstdint>
#include <string>

#include "VUDA/VUDAGeneric/RetCode.h"

namespace ZENIT::VUDA::READ {

// The sample an analysis was acquired from: its name and number. Failures arrive in the
// returned CRetCode, never as exceptions.
class ISample {
public:
  virtual CRetCode GetSampleName(std::string& strName) = 0;
  virtual CRetCode GetSampleNumber(int32_t& nNumber) = 0;
  virtual ~ISample() = default;
};

}  // namespace ZENIT::VUDA::READ
