#pragma once

#include "calibration/ICRCalibrationConstants.h"
#include "calibration/TypedCalibratorImp.h"

namespace ZENIT::VNK {

// Cyclotron calibration (strategy 3): the raw value is a frequency f on the linear index scale
// of the constants, and the mode selects one of four equations between f and the mass with the
// coefficients a, b and c. Masses must be positive, and neither a frequency nor a mass may sit
// at a pole of its equation; failures record 106 (or 103) and give 0.0.
class CICRCalibImp : public CTypedCalibratorImp<CICRCalibImp, CICRCalibrationConstants>
{
public:
    using CCalibratorImp::Calibrate;
    using CCalibratorImp::DIndexToRaw;
    using CCalibratorImp::IndexToRaw;
    using CCalibratorImp::MassToRaw;
    using CCalibratorImp::RawToDIndex;
    using CCalibratorImp::RawToIndex;
    using CCalibratorImp::RawToMass;

    bool Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass) override;

    double IndexToRaw(int nIndex) override;
    int RawToIndex(double dRaw) override;
    double DIndexToRaw(double dIndex) override;
    double RawToDIndex(double dRaw) override;
    double RawToMass(double dRaw) override;
    double MassToRaw(double dMass) override;

    // The coefficients are a, b and c, in this order.
    int SetMainCalibConstants(double dA, double dB, double dC, int nMode) override;
    int GetMainCalibConstants(double& dA, double& dB, double& dC, int& nMode) const override;

private:
    double FailICR(int nError, const char* szTrace);
};

} // namespace ZENIT::VNK
