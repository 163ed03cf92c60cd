#pragma once

#include "calibration/TOFCalibrationConstants.h"
#include "calibration/TypedCalibratorImp.h"

namespace ZENIT::VNK {

// Time-of-flight calibration (strategy 1): the raw value is a flight time,
// time = delay + (index + offset) * m_timebase, and time = c0 + sqrt(1e12 / c1 * mass) + c2 * mass.
// Negative times and masses mirror the positive branch.
class CTOFCalibImp : public CTypedCalibratorImp<CTOFCalibImp, CTOFCalibrationConstants>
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

    int SetMainCalibConstants(double dC0, double dC1, double dC2, int nMode) override;
    int GetMainCalibConstants(double& dC0, double& dC1, double& dC2, int& nMode) const override;
};

} // namespace ZENIT::VNK
