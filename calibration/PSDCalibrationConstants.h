#pragma once

#include "calibration/CalibrationCodes.h"
#include "calibration/CalibrationConstants.h"
#include "calibration/TOFCalibrationConstants.h"

#include <array>

namespace ZENIT::VNK {

// Post-source-decay constants: the time-of-flight constants of the embedded calibrator with its
// index offset, and the apparent-mass polynomial: mass = p[0] + p[1] s + ... with s the square
// root of the apparent (time-of-flight) mass, p = m_vecAppMassCoeffs. An empty polynomial is the
// identity. The precursor fields are set by SetPrecursor; the other fields are carried along.
class CPSDCalibrationConstants : public CCalibrationConstants
{
public:
    int GetStrategyID() const override { return kStrategyPSD; }

    bool operator==(const CPSDCalibrationConstants&) const = default;

    CTOFCalibrationConstants m_ccTOF;
    int m_nTOFIndexOffset = 0;
    double m_dPrecursorMass = 0.0;
    double m_dPrecursorRaw = 0.0;
    std::array<double, 4> m_arrAuxiliary{};
    VectorDouble m_vecAppMassCoeffs;
    std::array<VectorDouble, 3> m_arrAuxiliaryVectors;
};

} // namespace ZENIT::VNK
