/*
 * Converts between spectrum index, raw flight time and mass using the record m_cc. Index and time
 * are linked through m_timebase, delay and m_nIndexOffset, and time and mass through c0, c1 and
 * c2. When the record cannot be inverted, a conversion sets kCalibNotInvertible, traces and
 * returns zero. Calibrate fits the constants from reference points and writes m_cc only after
 * every check has passed.
 */
#include "calibration/TOFCalibImp.h"

#include "calibration/CalibrationTrace.h"
#include "calibration/IndexRounding.h"
#include "calibration/LeastSquares.h"

#include <cmath>
#include <cstddef>

namespace ZENIT::VNK {

namespace {

// c1 is 1e12 / b^2 for the slope b of time against the square root of the mass.
constexpr double kTOFScale = 1e12;
// Below this the quadratic term of the time model counts as absent.
constexpr double kNegligibleC2 = 1e-32;

double SignOf(double d)
{
    return d < 0.0 ? -1.0 : 1.0;
}

} // namespace

// Example: offset 10, index 5, m_timebase 0.5 and delay 2 give (10 + 5) * 0.5 + 2 = 9.5.
double CTOFCalibImp::DIndexToRaw(double dIndex)
{
    if (!RequireConstants("CTOFCalibImp::DIndexToRaw: not init"))
        return 0.0;
    if (m_cc.m_timebase == 0.0) {
        SetCalibrationError(kCalibNotInvertible);
        CalibTrace(kTraceStrategy, "CTOFCalibImp::DIndexToRAw: m_cc.m_timebase = 0.0");
        return 0.0;
    }
    return (static_cast<double>(m_nIndexOffset) + dIndex) * m_cc.m_timebase + m_cc.delay;
}

double CTOFCalibImp::IndexToRaw(int nIndex)
{
    return CTOFCalibImp::DIndexToRaw(static_cast<double>(nIndex));
}

double CTOFCalibImp::RawToDIndex(double dRaw)
{
    if (!RequireConstants("CTOFCalibImp::RawToDIndex: not init"))
        return 0.0;
    if (m_cc.m_timebase == 0.0) {
        SetCalibrationError(kCalibNotInvertible);
        CalibTrace(kTraceStrategy, "CTOFCalibImp::RawToDindex: m_cc.m_timebase = 0.0");
        return 0.0;
    }
    // The exact inverse of DIndexToRaw: with the same record, 9.5 gives (9.5 - 2) / 0.5 - 10 = 5.
    // A zero m_timebase would divide by zero here.
    return (dRaw - m_cc.delay) / m_cc.m_timebase - static_cast<double>(m_nIndexOffset);
}

int CTOFCalibImp::RawToIndex(double dRaw)
{
    if (!RequireConstants("CTOFCalibImp::RawToIndex: not init"))
        return 0;
    if (m_cc.m_timebase == 0.0) {
        SetCalibrationError(kCalibNotInvertible);
        CalibTrace(kTraceStrategy, "CTOFCalibImp::RawToIndex: m_cc.m_timebase = 0.0");
        return 0;
    }
    return TruncateToIndex(CTOFCalibImp::RawToDIndex(dRaw) + 0.5);
}

double CTOFCalibImp::RawToMass(double dRaw)
{
    if (!RequireCalibrated("CTOFCalibImp::RawToMass: object not calibrated"))
        return 0.0;
    // The model takes the square root of 1e12 / c1: a negative c1 has no mass scale either.
    if (!(m_cc.c1 > 0.0)) {
        SetCalibrationError(kCalibNotInvertible);
        CalibTrace(kTraceStrategy, "CTOFCalibImp::RawToMass: m_cc.c1 = 0");
        return 0.0;
    }
    double dMass = 0.0;
    // With no quadratic term the model inverts in closed form as c1 * (t - c0)^2 / 1e12. For
    // example, c0 0, c1 1e12 and t 3 give 9, and a time below c0 yields the negated mass.
    if (std::fabs(m_cc.c2) < kNegligibleC2) {
        const double dDiff = dRaw - m_cc.c0;
        dMass = SignOf(dDiff) * m_cc.c1 * dDiff * dDiff / kTOFScale;
    } else {
        const double dA = kTOFScale / m_cc.c1;
        // With r = sqrt(mass) the model is c2 r^2 + sqrt(1e12 / c1) r + (c0 - t) = 0, and this is
        // its discriminant. A value of zero or below leaves no real root.
        const double dDiscriminant = dA - 4.0 * m_cc.c2 * (m_cc.c0 - dRaw);
        if (dDiscriminant <= 0.0) {
            SetCalibrationError(kCalibNotInvertible);
            CalibTrace(kTraceStrategy,
                       "CTOFCalibImp::RawToMass: discr %f <= 0.0. c0 %18.12f, c1 %18.12f , c2 %18.12f, dRaw %18.12f, "
                       "timebase %18.12f, delay %18.12f",
                       dDiscriminant, m_cc.c0, m_cc.c1, m_cc.c2, dRaw, m_cc.m_timebase, m_cc.delay);
            return 0.0;
        }
        // The root is (c0 - t) / q with q = -(sqrt(disc) + sqrt(1e12 / c1)) / 2, which avoids
        // cancelling two near-equal terms when c2 is small. Example: c1 1e12, c2 1, c0 0 and t 2
        // give disc 9, q -2, r 1 and mass 1.
        const double dQ = -0.5 * (std::sqrt(dDiscriminant) + std::sqrt(dA));
        const double dRootMass = (m_cc.c0 - dRaw) / dQ;
        dMass = SignOf(dRootMass) * dRootMass * dRootMass;
    }
    return m_cc.m_bPreciseMass ? MassToPreciseMass(dMass) : dMass;
}

double CTOFCalibImp::MassToRaw(double dMass)
{
    if (!RequireCalibrated("CTOFCalibImp::MassToRaw: object not calibrated"))
        return 0.0;
    if (!(m_cc.c1 > 0.0)) {
        SetCalibrationError(kCalibNotInvertible);
        CalibTrace(kTraceStrategy, "CTOFCalibImp::MasToRaw: m_cc.c1 = 0");
        return 0.0;
    }
    if (m_cc.m_bPreciseMass)
        dMass = PreciseMassToMass(dMass);
    const double dAbs = std::fabs(dMass);
    // Evaluates the model at |mass| and negates the whole sum, c0 included, for negative masses.
    // With c1 1e12, c2 1 and c0 0, mass 1 gives 1 + 1 + 0 = 2.
    return SignOf(dMass) * (std::sqrt(dAbs * kTOFScale / m_cc.c1) + m_cc.c2 * dAbs + m_cc.c0);
}

bool CTOFCalibImp::Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass)
{
    if (vecRaw.size() != vecRefMass.size()) {
        SetCalibrationError(kCalibLengthMismatch);
        CalibTrace(kTraceFront, "CTOFCalibImp::Calibrate: nDataPoints != arRaw.size()");
        return false;
    }
    if (vecRaw.empty()) {
        CalibTrace(kTraceStrategy, "CTOFCalibImp::Calibrate: zero size spectrum");
        return false;
    }
    VectorDouble vecMass;
    PreciseMassToMass(vecRefMass, vecMass);

    double dC0 = m_cc.c0;
    double dC1 = 0.0;
    double dC2 = 0.0;
    bool bFitted = false;
    if (vecRaw.size() == 1) {
        // One point fixes only c1, through the c0 we have.
        const double dDiff = vecRaw[0] - dC0;
        // Solves mass = c1 (t - c0)^2 / 1e12 for c1: mass 4 at two time units past c0 gives c1 =
        // 4e12 / 4 = 1e12.
        dC1 = vecMass[0] * kTOFScale / (dDiff * dDiff);
        bFitted = true;
    } else {
        for (double dMass : vecMass) {
            if (dMass < 0.0) {
                SetCalibrationError(kCalibNotInitialised);
                CalibTrace(kTraceFront, "CTOFCalibImp::Calibrate: neg. masses not allowed!");
                return false;
            }
        }
        // Time is fitted against the square root of the mass; c1 comes from that slope.
        VectorDouble vecRoot(vecMass.size());
        for (std::size_t k = 0; k < vecMass.size(); ++k)
            vecRoot[k] = std::sqrt(vecMass[k]);
        double dSlope = 0.0;
        if (vecRaw.size() == 2) {
            // Two points fix the line exactly: masses 1 and 4 at times 3 and 5 give slope 2, c0 1
            // and c1 2.5e11. Equal masses divide by zero and leave c0 not finite.
            dSlope = (vecRaw[0] - vecRaw[1]) / (vecRoot[0] - vecRoot[1]);
            dC0 = vecRaw[0] - vecRoot[0] * dSlope;
            bFitted = std::isfinite(dC0);
        } else if (m_cc.m_nCalibMode == kCalibModeLine) {
            // The quadratic fit's square term becomes c2 because r^2 is the mass; every other path
            // leaves c2 at zero.
            bFitted = DoLinearRegression(vecRoot, vecRaw, dC0, dSlope);
        } else {
            bFitted = DoQuadraticRegression(vecRoot, vecRaw, dC0, dSlope, dC2);
        }
        dC1 = kTOFScale / (dSlope * dSlope);
    }
    // Equal masses or times give no slope; a zero, negative or infinite c1 is no calibration.
    if (!bFitted || !std::isfinite(dC1) || !(dC1 > 0.0)) {
        CalibTrace(kTraceStrategy, "CTOFCalibImp::Calibrate: reference points do not determine the constants");
        return false;
    }
    m_cc.c0 = dC0;
    m_cc.c1 = dC1;
    m_cc.c2 = dC2;
    MarkCalibrated();
    return true;
}

int CTOFCalibImp::SetMainCalibConstants(double dC0, double dC1, double dC2, int nMode)
{
    StorePolynomialMainConstants(*this, m_cc, dC0, dC1, dC2, nMode);
    return nMode;
}

int CTOFCalibImp::GetMainCalibConstants(double& dC0, double& dC1, double& dC2, int& nMode) const
{
    return LoadPolynomialMainConstants(m_cc, dC0, dC1, dC2, nMode);
}

} // namespace ZENIT::VNK
