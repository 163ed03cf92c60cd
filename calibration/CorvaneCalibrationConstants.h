#pragma once

#include "calibration/CalibrationConstants.h"

namespace ZENIT::VNK {

// Ion trap constants: mass = c0 + c1 * raw + c2 * raw^2, and
// raw = (index + m_dIndexStart) / m_dPointsPerUnit. All zero by default, so a record must be
// filled before conversions mean anything.
class CCorvaneCalibrationConstants : public CCalibrationConstants
{
public:
    int GetStrategyID() const override;

    bool operator==(const CCorvaneCalibrationConstants&) const = default;

    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    double m_dIndexStart = 0.0;    // first stored point in the instrument's full index scale
    double m_dPointsPerUnit = 0.0; // data points per raw unit
};

} // namespace ZENIT::VNK
