#pragma once

#include "calibration/CalibrationCodes.h"
#include "calibration/CalibrationConstants.h"

namespace ZENIT::VNK {

// Cyclotron constants: the coefficients a, b, c of the equation m_nCalibMode selects, the root
// choice of mode 1, and the linear index-to-frequency scale
// frequency = m_dRawOrigin + (index + offset) * m_dRawStep.
class CICRCalibrationConstants : public CCalibrationConstants
{
public:
    int GetStrategyID() const override { return kStrategyICR; }

    bool operator==(const CICRCalibrationConstants&) const = default;

    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    bool m_bPositiveRoot = false; // mode 1: take (c + s) / (2 (f - b)) rather than (c - s) / ...
    int m_nAuxiliary1 = 0;        // carried along, never interpreted here
    int m_nAuxiliary2 = 0;        // likewise
    double m_dRawOrigin = 0.0;
    double m_dRawStep = 0.0;
};

} // namespace ZENIT::VNK
