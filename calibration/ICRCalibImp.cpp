/*
 * Converts between index, cyclotron frequency and mass, and fits the mass equation from reference
 * points. Index and frequency are tied by the linear scale of the constants, which needs no
 * calibration. The mass conversions first pass RequireCalibrated, and the mode picks one of four
 * equations in a, b and c. Calibrate turns the chosen equation into a polynomial in a reciprocal,
 * fits it by least squares, unpacks the coefficients into a, b and c, and marks the object
 * calibrated. Most conversion failures go through FailICR, so the value is 0.0 and the reason is
 * in the recorded error code.
 */
#include "calibration/ICRCalibImp.h"

#include "calibration/CalibrationTrace.h"
#include "calibration/IndexRounding.h"
#include "calibration/LeastSquares.h"

#include <cmath>
#include <cstddef>

namespace ZENIT::VNK {

namespace {

// Below this |a| the quadratic equation of mode 1 has lost its quadratic term.
constexpr double kNegligibleA = 1e-32;
constexpr std::size_t kMinPointsLine = 3;
constexpr std::size_t kMinPointsParabola = 4;
constexpr char kNegativeRadicand[] = "CICRCalibrationImp::RawToMAss: negativ radicant";
constexpr char kNotInvertible[] = "CICRCalibImp::MassToRAw: diff < 0.0";
// A frequency (or, inverted, a mass) at a pole of the equation, where it divides by zero.
constexpr char kRawAtPole[] = "CICRCalibImp::RawToMass: frequency at a pole of the calibration";
constexpr char kMassAtPole[] = "CICRCalibImp::MassToRaw: mass at a pole of the calibration";

bool UsesParabola(int nMode)
{
    return nMode == kICRModeQuadratic || nMode == kICRModeLock;
}

// Modes 2 and 3 fit the mass against 1/f, modes 0 and 1 the frequency against 1/m.
bool FitsMassAgainstFrequency(int nMode)
{
    return nMode == kICRModeShifted || nMode == kICRModeLock;
}

} // namespace

// Records nError, traces szTrace at strategy level and returns 0.0. A caller can therefore fail in
// one statement, but the 0.0 it gets can only be told from a real result through the recorded
// error.
double CICRCalibImp::FailICR(int nError, const char* szTrace)
{
    SetCalibrationError(nError);
    CalibTrace(kTraceStrategy, "%s", szTrace);
    return 0.0;
}

// Maps a fractional index onto the frequency scale. A zero step is refused here too, although
// nothing divides by it, so both directions fail together on an unset scale.
double CICRCalibImp::DIndexToRaw(double dIndex)
{
    if (!RequireConstants("CICRCalibImp::DIndexToRAw: transf. const. not set"))
        return 0.0;
    if (m_cc.m_dRawStep == 0.0)
        return FailICR(kCalibNotInvertible, "CICRCalibImp::DIndexToRAw: transf. const. not set");
    return m_cc.m_dRawOrigin + (static_cast<double>(m_nIndexOffset) + dIndex) * m_cc.m_dRawStep;
}

double CICRCalibImp::IndexToRaw(int nIndex)
{
    // The qualified call binds to this class's DIndexToRaw without virtual dispatch.
    return CICRCalibImp::DIndexToRaw(static_cast<double>(nIndex));
}

double CICRCalibImp::RawToDIndex(double dRaw)
{
    if (!RequireConstants("CICRCalibImp::RawToDIndex: constants not initialized"))
        return 0.0;
    if (m_cc.m_dRawStep == 0.0)
        return FailICR(kCalibNotInvertible, "CICRCalibImp::RawToDIndex: constants not initialized");
    // Inverse of DIndexToRaw. Example: origin 100, step 0.5, offset 2 and raw 103 give (103 - 100)
    // / 0.5 - 2 = 4, and DIndexToRaw(4) gives 103 back.
    return (dRaw - m_cc.m_dRawOrigin) / m_cc.m_dRawStep - static_cast<double>(m_nIndexOffset);
}

int CICRCalibImp::RawToIndex(double dRaw)
{
    // Adding 0.5 and then truncating toward zero rounds non-negative indices to the nearest; for
    // negative ones, -1.7 becomes -1.2 and then -1. TruncateToIndex saturates out-of-range values
    // at the int limits and maps NaN to 0.
    return TruncateToIndex(CICRCalibImp::RawToDIndex(dRaw) + 0.5);
}

double CICRCalibImp::RawToMass(double dRaw)
{
    if (!RequireCalibrated("CICRCalibImp::RawToMass: object not calibrated"))
        return 0.0;
    const double dA = m_cc.a;
    const double dB = m_cc.b;
    const double dC = m_cc.c;
    double dMass = 0.0;
    switch (m_cc.m_nCalibMode) {
    // Mode 1 stores f = b + c/m + a/m^2 and solves it for m; m_bPositiveRoot picks which of the
    // two roots is returned.
    case kICRModeQuadratic: {
        // (f - b) m^2 - c m - a = 0.
        const double dShifted = dRaw - dB;
        if (std::fabs(dA) <= kNegligibleA) {
            // Without the quadratic term one root is 0; the mass is the other one, c / (f - b).
            if (dShifted == 0.0)
                return FailICR(kCalibICRUndefined, kNegativeRadicand);
            // Example: a = 0, b = 0, c = 1000 and f = 5 give m = 1000 / 5 = 200.
            dMass = dC / dShifted;
            break;
        }
        const double dRadicand = dC * dC + 4.0 * dA * dShifted;
        if (dRadicand < 0.0)
            return FailICR(kCalibICRUndefined, kNegativeRadicand);
        if (dShifted == 0.0) {
            // The equation is linear here: -c m - a = 0.
            if (dC == 0.0)
                return FailICR(kCalibICRUndefined, kNegativeRadicand);
            dMass = -dA / dC;
            break;
        }
        const double dS = std::sqrt(dRadicand);
        dMass = (m_cc.m_bPositiveRoot ? dC + dS : dC - dS) / (2.0 * dShifted);
        break;
    }
    // Mode 2 stores m = c/f - b and evaluates it directly.
    case kICRModeShifted:
        if (dRaw == 0.0)
            return FailICR(kCalibICRUndefined, kRawAtPole);
        dMass = dC / dRaw - dB;
        break;
    case kICRModeLock:
        if (dC * dRaw + 2.0 * dA < 0.0)
            return FailICR(kCalibICRUndefined, kNegativeRadicand);
        if (dRaw == 0.0)
            return FailICR(kCalibICRUndefined, kRawAtPole);
        // Mode 3 stores m = b + c/f + a/f^2 and evaluates it directly.
        dMass = dA / (dRaw * dRaw) + dC / dRaw + dB;
        break;
    // Mode 0, and any mode value not listed, stores f = c/m - b, so m = c / (f + b); c = 1000, b =
    // 0 and f = 5 give 200.
    default:
        if (dB + dRaw == 0.0)
            return FailICR(kCalibICRUndefined, kRawAtPole);
        dMass = dC / (dB + dRaw);
        break;
    }
    // The equations work on plain masses, so the precise-mass conversion is applied last.
    return m_cc.m_bPreciseMass ? MassToPreciseMass(dMass) : dMass;
}

double CICRCalibImp::MassToRaw(double dMass)
{
    // Unlike the other failures, an uncalibrated object yields -1.0 here.
    if (!RequireCalibrated("CICRCalibImp::MassToRaw: object not calibrated"))
        return -1.0;
    // Back to a plain mass before the sign check, because the equations are written in plain
    // masses.
    if (m_cc.m_bPreciseMass)
        dMass = PreciseMassToMass(dMass);
    if (dMass <= 0.0)
        return FailICR(kCalibICRUndefined, "CICRCalibImp::MassToRaw: mass <= 0.0, raw may not be defined");
    const double dA = m_cc.a;
    const double dB = m_cc.b;
    const double dC = m_cc.c;
    switch (m_cc.m_nCalibMode) {
    case kICRModeQuadratic:
        // The stored mode 1 equation, evaluated forward.
        return dA / (dMass * dMass) + dC / dMass + dB;
    case kICRModeShifted:
        if (dB + dMass == 0.0)
            return FailICR(kCalibICRUndefined, kMassAtPole);
        return dC / (dB + dMass);
    case kICRModeLock: {
        // (m - b) f^2 - c f - a = 0, positive root.
        const double dDiff = dMass - dB;
        const double dRadicand = dC * dC + 4.0 * dA * dDiff;
        if (dRadicand < 0.0)
            return FailICR(kCalibNotInvertible, kNotInvertible);
        if (dDiff == 0.0) {
            if (dC == 0.0)
                return FailICR(kCalibNotInvertible, kNotInvertible);
            return -dA / dC;
        }
        // Mode 3 is solved like mode 1 with f and m exchanged, always taking (c + s); when m = b
        // it reduces to -c f - a = 0.
        return (dC + std::sqrt(dRadicand)) / (2.0 * dDiff);
    }
    default:
        // Inverse of the mode 0 mass formula, written as the stored equation.
        return dC / dMass - dB;
    }
}

bool CICRCalibImp::Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass)
{
    if (vecRaw.size() != vecRefMass.size()) {
        SetCalibrationError(kCalibLengthMismatch);
        CalibTrace(kTraceFront, "CICRCalibImp::Calibrate: nDataPoints != arRefMass.size()");
        return false;
    }
    const int nMode = m_cc.m_nCalibMode;
    const std::size_t nNeeded = UsesParabola(nMode) ? kMinPointsParabola : kMinPointsLine;
    // Too few points fail with a trace only; no error code is recorded.
    if (vecRaw.size() < nNeeded) {
        const char* szMethod = nMode == kICRModeInverse      ? "cal2 method requires at least 3 points."
                               : nMode == kICRModeQuadratic ? "cal3 method requires at least 4 points."
                                                             : "calLOCK method requires at least 4 points.";
        CalibTrace(kTraceStrategy, "CICRCalibImp: Not enough points selected (%d) to perform calibration.\n    %s\n",
                   static_cast<int>(vecRaw.size()), szMethod);
        return false;
    }
    VectorDouble vecMass;
    PreciseMassToMass(vecRefMass, vecMass);

    // Each equation is a polynomial in a reciprocal: f in 1/m (modes 0, 1) or m in 1/f (2, 3).
    const bool bMassAgainstFrequency = FitsMassAgainstFrequency(nMode);
    VectorDouble vecX(vecRaw.size());
    for (std::size_t k = 0; k < vecRaw.size(); ++k) {
        const double dDenominator = bMassAgainstFrequency ? vecRaw[k] : vecMass[k];
        // The negated test also rejects NaN masses, along with masses of 0 or less and any zero
        // denominator of the reciprocal.
        if (!(vecMass[k] > 0.0) || dDenominator == 0.0) {
            SetCalibrationError(kCalibICRUndefined);
            CalibTrace(kTraceStrategy, "CICRCalibImp::Calibrate: masses must be positive and frequencies non-zero");
            return false;
        }
        vecX[k] = 1.0 / dDenominator;
    }
    const VectorDouble& vecY = bMassAgainstFrequency ? vecMass : vecRaw;
    VectorDouble vecCoeffs;
    // A degree of 2 for modes 1 and 3, otherwise a line; the coefficients come back in ascending
    // powers of x. Mode 0 example: masses 100, 200 and 400 with f 10, 5 and 2.5 give x 0.01, 0.005
    // and 0.0025, and the line y = 0 + 1000 x, so c = 1000 and b = 0.
    if (!FitPolynomial(vecX, vecY, UsesParabola(nMode) ? 2 : 1, vecCoeffs)) {
        CalibTrace(kTraceStrategy, "CICRCalibImp::Calibrate: reference points do not determine the constants");
        return false;
    }
    switch (nMode) {
    case kICRModeQuadratic: // f = b + c/m + a/m^2
    case kICRModeLock:      // m = b + c/f + a/f^2
        m_cc.b = vecCoeffs[0];
        m_cc.c = vecCoeffs[1];
        m_cc.a = vecCoeffs[2];
        break;
    default: // f = c/m - b, or m = c/f - b
        // The stored equations subtract b, so the fitted intercept is negated.
        m_cc.b = -vecCoeffs[0];
        m_cc.c = vecCoeffs[1];
        break;
    }
    // Only a successful fit reaches this point; every earlier return leaves a, b and c untouched.
    MarkCalibrated();
    return true;
}

int CICRCalibImp::SetMainCalibConstants(double dA, double dB, double dC, int nMode)
{
    // An out-of-range mode records an error and changes no constant, but the mode is still
    // returned, so the return value does not signal the failure. This method does not call
    // MarkCalibrated and leaves m_bPositiveRoot as it is.
    if (nMode < kICRModeInverse || nMode > kICRModeLock) {
        SetCalibrationError(kCalibInvalidMode);
        return nMode;
    }
    m_cc.a = dA;
    m_cc.b = dB;
    m_cc.c = dC;
    m_cc.m_nCalibMode = nMode;
    return nMode;
}

int CICRCalibImp::GetMainCalibConstants(double& dA, double& dB, double& dC, int& nMode) const
{
    dA = m_cc.a;
    dB = m_cc.b;
    dC = m_cc.c;
    nMode = m_cc.m_nCalibMode;
    return nMode;
}

} // namespace ZENIT::VNK
