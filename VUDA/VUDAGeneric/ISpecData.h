#pragma once

#include <cstdint>
#include <vector>

#include "VUDA/VUDAGeneric/RetCode.h"

namespace ZENIT::VUDA::READ {

// The X/Y arrays of one data kind (DATA_KIND_LINE or DATA_KIND_PROFILE) of a spectrum. Only the
// unit selector UNIT_DEFAULT (mass-to-charge, intensity) is served; the Y values take none.
class ISpecData {
public:
  virtual CRetCode GetXValues(std::vector<double>& vecX, int32_t nUnit) = 0;
  virtual CRetCode GetYValues(std::vector<double>& vecY) = 0;
  virtual CRetCode GetYInterval(std::vector<double>& vecY, double dFrom, double dTo, int32_t nUnit) = 0;
  virtual CRetCode GetXMinMax(double& dMin, double& dMax, int32_t nUnit) = 0;
  virtual CRetCode GetYMinMax(double& dMin, double& dMax) = 0;
  // X and Y values at once, for a caller that wants both and then lets go of this object: an
  // implementation may hand over its own arrays instead of copies, after which this object no
  // longer serves them (its requests report the data missing). This form copies.
  virtual CRetCode TakeXYValues(std::vector<double>& vecX, std::vector<double>& vecY, int32_t nUnit) {
    const CRetCode retX = GetXValues(vecX, nUnit);
    const CRetCode retY = GetYValues(vecY);
    return retX.HasError() ? retX : retY;
  }
  virtual ~ISpecData() = default;
};

}  // namespace ZENIT::VUDA::READ
