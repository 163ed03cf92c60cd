#pragma once

#include "calibration/CalibrationCodes.h"
#include "calibration/CalibrationConstants.h"
#include "calibration/TOFCalibrationConstants.h"

#include <array>

namespace ZENIT::VNK {

// ZUZU fragment constants: the time-of-flight constants of the embedded calibrator with its
// index offset, and a correction polynomial from time-of-flight mass to mass,
// mass = q[0] + q[1] m + q[2] m^2 + ... with q = m_vecCorrectionCoeffs (empty: the identity),
// which Calibrate fits. The precursor fields are set by SetPrecursor; the others are carried.
class CZUZUCalibrationConstants : public CCalibrationConstants
{
public:
    int GetStrategyID() const override { return kStrategyZUZU; }

    bool operator==(const CZUZUCalibrationConstants&) const = default;

    CTOFCalibrationConstants m_ccTOF;
    unsigned int m_uCorrectionDegree = 2; // highest power Calibrate fits (fewer with fewer points)
    int m_nTOFIndexOffset = 0;
    int m_nAuxiliary1 = 0;
    bool m_bFlag = false; // stored from version 2.1 on; carried along
    double m_dPrecursorMass = 0.0;
    double m_dPrecursorRaw = 0.0;
    std::array<double, 4> m_arrAuxiliary{};
    VectorDouble m_vecCorrectionCoeffs;
    VectorDouble m_vecAuxiliary;
    int m_nAuxiliary2 = 0;
    int m_nAuxiliary3 = 0;
};

} // namespace ZENIT::VNK
