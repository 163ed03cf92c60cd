/*
 * Converts between raw value and mass for fragment spectra in two stages. The embedded
 * time-of-flight calibrator m_calTOF maps a raw value to an apparent mass, and a polynomial in the
 * apparent mass's square root maps that to the mass. The reverse direction inverts the polynomial
 * numerically with SolveNear: it searches for the square root starting from a guess, squares it,
 * and then asks m_calTOF for the raw value. The vector overload of MassToAppMass passes each
 * solved value on as the next guess. Calibrate does no fitting.
 */
#include "calibration/PSDCalibImp.h"

#include "calibration/CalibrationTrace.h"
#include "calibration/Function.h"
#include "calibration/MonotoneInverse.h"

#include <cmath>

namespace ZENIT::VNK {

namespace {

// p[0] + p[1] s + ... + p[n-1] s^(n-1); an empty polynomial leaves the mass as it is.
double EvaluateInRoot(const VectorDouble& vecCoeffs, double dAppMass)
{
    if (vecCoeffs.empty())
        return dAppMass;
    // A negative apparent mass has no real square root and gives 0.
    if (dAppMass < 0.0)
        return 0.0;
    return EvaluatePolynomial(vecCoeffs, std::sqrt(dAppMass));
}

} // namespace

// Always false, and no error code is recorded.
bool CPSDCalibImp::Calibrate(const VectorDouble& /*vecRaw*/, const VectorDouble& /*vecRefMass*/)
{
    CalibTrace(kTraceFront, "CPSDCalibImp::Calibrate: NO IMPLEMENTATION of Calibrate");
    return false;
}

double CPSDCalibImp::RawToMass(double dRaw)
{
    // On failure the value returned is the error code, not a mass.
    if (!RequireCalibrated("CPSDCalibImp::RawToMass: object not calibrated"))
        return static_cast<double>(kCalibNotInitialised);
    // A zero time-of-flight slope is refused before the embedded calibrator is consulted.
    if (m_cc.m_ccTOF.c1 == 0.0) {
        SetCalibrationError(kCalibNotInvertible);
        return static_cast<double>(kCalibNotInvertible);
    }
    double dMass = AppMassToMass(m_calTOF.RawToMass(dRaw));
    if (m_cc.m_bPreciseMass)
        dMass = MassToPreciseMass(dMass);
    return TakeEmbeddedError(dMass);
}

double CPSDCalibImp::MassToRaw(double dMass)
{
    if (!RequireCalibrated("CPSDCalibImp::MassToRaw: object not calibrated"))
        return static_cast<double>(kCalibNotInitialised);
    if (m_cc.m_ccTOF.c1 == 0.0) {
        SetCalibrationError(kCalibNotInvertible);
        return static_cast<double>(kCalibNotInvertible);
    }
    if (m_cc.m_bPreciseMass)
        dMass = PreciseMassToMass(dMass);
    double dAppMass = 0.0;
    // The mass itself is the starting guess. A failed inversion returns 0.0 rather than an error
    // code as above.
    if (!SolveAppMass(dMass, dMass, dAppMass)) {
        SetCalibrationError(kCalibNotInvertible);
        return 0.0;
    }
    return TakeEmbeddedError(m_calTOF.MassToRaw(dAppMass));
}

double CPSDCalibImp::AppMassToMass(double dAppMass)
{
    return EvaluateInRoot(m_cc.m_vecAppMassCoeffs, dAppMass);
}

int CPSDCalibImp::AppMassToMass(VectorDouble& vecMass)
{
    for (double& dMass : vecMass)
        dMass = EvaluateInRoot(m_cc.m_vecAppMassCoeffs, dMass);
    // Always reports success; this path has no failure.
    return kCalibOk;
}

bool CPSDCalibImp::SolveAppMass(double dMass, double dGuess, double& dAppMass) const
{
    const VectorDouble& vecCoeffs = m_cc.m_vecAppMassCoeffs;
    if (vecCoeffs.empty()) {
        dAppMass = dMass;
        return true;
    }
    // Solved in the square root, where the polynomial lives; the root is never negative.
    auto polynomial = [&vecCoeffs](double dRoot) { return EvaluatePolynomial(vecCoeffs, dRoot); };
    double dRoot = 0.0;
    // The search is bounded below at 0, and the guess is clamped to 0 before its root is taken.
    if (!SolveNear(polynomial, dMass, std::sqrt(std::fmax(dGuess, 0.0)), 0.0, dRoot))
        return false;
    dAppMass = dRoot * dRoot;
    return true;
}

double CPSDCalibImp::MassToAppMass(double dMass)
{
    double dAppMass = dMass;
    // On failure the mass comes back unchanged, with the error recorded and traced.
    if (!SolveAppMass(dMass, dMass, dAppMass)) {
        SetCalibrationError(kCalibNotInvertible);
        CalibTrace(kTraceStrategy, "CPSDCalibImp::MassToAppMass: no apparent mass for mass %f", dMass);
    }
    return dAppMass;
}

int CPSDCalibImp::MassToAppMass(VectorDouble& vecMass)
{
    // Neighbouring masses have neighbouring apparent masses: each search starts from the last.
    double dGuess = vecMass.empty() ? 0.0 : vecMass.front();
    for (double& dMass : vecMass) {
        double dAppMass = dMass;
        if (SolveAppMass(dMass, dGuess, dAppMass)) {
            dGuess = dAppMass;
            dMass = dAppMass;
        } else {
            // A failed element keeps its mass and does not move the guess.
            SetCalibrationError(kCalibNotInvertible);
        }
    }
    // This method never clears the recorded error code, so the value returned can also reflect an
    // earlier failure.
    return GetCalibrationError();
}

} // namespace ZENIT::VNK
