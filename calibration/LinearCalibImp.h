#pragma once

#include "calibration/LinearCalibrationConstants.h"
#include "calibration/TypedCalibratorImp.h"

namespace ZENIT::VNK {

// Linear calibration (strategy 4): the raw value is the index plus the offset and
// mass = c0 + c1 * raw. Index conversions need no constants; only a rising scale is inverted.
class CLinearCalibImp : public CTypedCalibratorImp<CLinearCalibImp, CLinearCalibrationConstants>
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

    // The third coefficient is ignored and every mode is accepted.
    int SetMainCalibConstants(double dC0, double dC1, double dC2, int nMode) override;
    int GetMainCalibConstants(double& dC0, double& dC1, double& dC2, int& nMode) const override;
};

} // namespace ZENIT::VNK
