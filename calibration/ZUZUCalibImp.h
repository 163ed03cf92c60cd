#pragma once

#include "calibration/FragmentCalibImp.h"
#include "calibration/Function.h"
#include "calibration/ZUZUCalibrationConstants.h"

#include <memory>

namespace ZENIT::VNK {

// ZUZU fragments (strategy 7): the embedded time-of-flight calibrator gives a mass that a fitted
// correction polynomial (a CFunction, the identity while the record has no coefficients) turns
// into the fragment mass. Calibrate fits that polynomial to reference masses; the
// time-of-flight constants themselves are installed, never fitted here.
class CZUZUCalibImp : public CFragmentCalibImp<CZUZUCalibImp, CZUZUCalibrationConstants>
{
public:
    using CCalibratorImp::Calibrate;
    using CCalibratorImp::MassToRaw;
    using CCalibratorImp::RawToMass;

    CZUZUCalibImp() = default;
    CZUZUCalibImp(const CZUZUCalibImp& other);
    CZUZUCalibImp& operator=(const CZUZUCalibImp& other);

    void SetCalibConstants(const CCalibrationConstants& cc) override;
    int RestoreCalibConstants() override;
    void SwitchCalibConstants() override;

    // Fits a polynomial of degree m_uCorrectionDegree (at most the number of points less one; one
    // point gives a shift) from the time-of-flight masses of vecRaw to vecRefMass.
    bool Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass) override;

    double RawToMass(double dRaw) override;
    double MassToRaw(double dMass) override;

    // The correction polynomial in ascending powers; empty for the identity.
    int GetCorrectionCoefficients(VectorDouble& vecCoeffs) const;

private:
    void RebuildCorrection();

    std::unique_ptr<CFunction> m_pCorrection;
};

} // namespace ZENIT::VNK
