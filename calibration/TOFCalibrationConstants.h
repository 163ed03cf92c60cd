#pragma once

#include "calibration/CalibrationCodes.h"
#include "calibration/CalibrationConstants.h"

namespace ZENIT::VNK {

// Time-of-flight constants: time = delay + (index + offset) * m_timebase and
// time = c0 + sqrt(1e12 / c1) * sqrt(mass) + c2 * mass.
class CTOFCalibrationConstants : public CCalibrationConstants
{
public:
    int GetStrategyID() const override { return kStrategyTOF; }

    bool operator==(const CTOFCalibrationConstants&) const = default;

    double delay = 0.0;
    double m_timebase = 0.0;
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
};

} // namespace ZENIT::VNK
