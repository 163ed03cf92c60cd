#pragma once

#include "calibration/CalibrationCodes.h"
#include "calibration/CalibrationConstants.h"

namespace ZENIT::VNK {

// Linear constants: mass = c0 + c1 * raw, where the raw value is the offset index itself.
class CLinearCalibrationConstants : public CCalibrationConstants
{
public:
    int GetStrategyID() const override { return kStrategyLinear; }

    bool operator==(const CLinearCalibrationConstants&) const = default;

    double c0 = 0.0;
    double c1 = 0.0;
};

} // namespace ZENIT::VNK
