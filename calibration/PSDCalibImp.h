#pragma once

#include "calibration/FragmentCalibImp.h"
#include "calibration/PSDCalibrationConstants.h"

namespace ZENIT::VNK {

// Post-source-decay fragments (strategy 6): the embedded time-of-flight calibrator gives the
// apparent mass, and the apparent-mass polynomial in its square root gives the mass. Constants
// are installed, never fitted. Failed mass conversions return their error code as the value.
class CPSDCalibImp : public CFragmentCalibImp<CPSDCalibImp, CPSDCalibrationConstants>
{
public:
    using CCalibratorImp::AppMassToMass;
    using CCalibratorImp::Calibrate;
    using CCalibratorImp::MassToAppMass;
    using CCalibratorImp::MassToRaw;
    using CCalibratorImp::RawToMass;

    bool Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass) override;

    double RawToMass(double dRaw) override;
    double MassToRaw(double dMass) override;

    int AppMassToMass(VectorDouble& vecMass) override;
    double AppMassToMass(double dAppMass) override;
    // Inverts the polynomial numerically; a mass it cannot reach stays as it is, with error 103.
    int MassToAppMass(VectorDouble& vecMass) override;
    double MassToAppMass(double dMass) override;

private:
    bool SolveAppMass(double dMass, double dGuess, double& dAppMass) const;
};

} // namespace ZENIT::VNK
