/*
 * Converts between index, raw value and mass on a straight line, and fits that line from reference
 * points. The raw value is the index shifted by m_nIndexOffset, so index conversions need neither
 * constants nor calibration. The mass conversions need a calibrated object and a usable c1, which
 * comes from Calibrate or SetMainCalibConstants.
 */
#include "calibration/LinearCalibImp.h"

#include "calibration/CalibrationTrace.h"
#include "calibration/IndexRounding.h"
#include "calibration/LeastSquares.h"

#include <cmath>

namespace ZENIT::VNK {

double CLinearCalibImp::DIndexToRaw(double dIndex)
{
    return dIndex + static_cast<double>(m_nIndexOffset);
}

double CLinearCalibImp::IndexToRaw(int nIndex)
{
    return static_cast<double>(nIndex) + static_cast<double>(m_nIndexOffset);
}

double CLinearCalibImp::RawToDIndex(double dRaw)
{
    return dRaw - static_cast<double>(m_nIndexOffset);
}

int CLinearCalibImp::RawToIndex(double dRaw)
{
    // Same rounding as the cyclotron version: add 0.5, then truncate toward zero, saturating at
    // the int limits.
    return TruncateToIndex(CLinearCalibImp::RawToDIndex(dRaw) + 0.5);
}

double CLinearCalibImp::RawToMass(double dRaw)
{
    if (!RequireCalibrated("CLinearCalibImp::RawToMass: object not calibrated"))
        return 0.0;
    // A zero slope is refused here as well, although this direction does not divide by it.
    if (m_cc.c1 == 0.0) {
        SetCalibrationError(kCalibNotInvertible);
        CalibTrace(kTraceStrategy, "ClinearCalibImp::RawToMass: m_cc.c1 = 0");
        return 0.0;
    }
    const double dMass = m_cc.c0 + m_cc.c1 * dRaw;
    return m_cc.m_bPreciseMass ? MassToPreciseMass(dMass) : dMass;
}

double CLinearCalibImp::MassToRaw(double dMass)
{
    if (!RequireCalibrated("CLinearCalibImp::MassToRaw: object not calibrated"))
        return 0.0;
    // Only a rising scale is inverted; a negative slope fails too.
    if (m_cc.c1 <= 0.0) {
        SetCalibrationError(kCalibNotInvertible);
        CalibTrace(kTraceStrategy, "ClinearCalibImp::MassToRaw: m_cc.c1 <= 0.0");
        return 0.0;
    }
    if (m_cc.m_bPreciseMass)
        dMass = PreciseMassToMass(dMass);
    return (dMass - m_cc.c0) / m_cc.c1;
}

bool CLinearCalibImp::Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass)
{
    if (vecRaw.size() != vecRefMass.size()) {
        SetCalibrationError(kCalibLengthMismatch);
        CalibTrace(kTraceFront, "CLinearCalibImp::Calibrate: nDatapoints != arRefMass.size()");
        return false;
    }
    // No points give false without an error code.
    if (vecRaw.empty()) {
        CalibTrace(kTraceStrategy, "CLinearCalibImp::Calibrate: no data points");
        return false;
    }
    VectorDouble vecMass;
    PreciseMassToMass(vecRefMass, vecMass);
    double dC0 = m_cc.c0;
    double dC1 = 0.0;
    bool bFitted = false;
    // A single point fixes only the slope, through the current c0. Example: c0 = 0, raw 20 and
    // mass 200 give c1 = 10. The raw value must be positive.
    if (vecRaw.size() == 1) {
        if (vecRaw[0] <= 0.0) {
            SetCalibrationError(kCalibNotInvertible);
            CalibTrace(kTraceStrategy, "CLinearCalibImp::Calibrate: x0 <= 0");
            return false;
        }
        // The line through the point with the c0 we have.
        dC1 = (vecMass[0] - dC0) / vecRaw[0];
        bFitted = true;
    } else if (vecRaw.size() == 2) {
        // Two points give the exact line: (10, 100) and (20, 200) give c1 = 10 and c0 = (2000 -
        // 2000) / -10 = 0. Equal raw values divide by zero and are caught by the finiteness test
        // below.
        dC1 = (vecMass[1] - vecMass[0]) / (vecRaw[1] - vecRaw[0]);
        dC0 = (vecMass[1] * vecRaw[0] - vecMass[0] * vecRaw[1]) / (vecRaw[0] - vecRaw[1]);
        bFitted = true;
    } else {
        bFitted = DoLinearRegression(vecRaw, vecMass, dC0, dC1);
    }
    // Nothing is stored unless both constants are finite, so a failed fit keeps the old line.
    if (!bFitted || !std::isfinite(dC0) || !std::isfinite(dC1)) {
        CalibTrace(kTraceStrategy, "CLinearCalibImp::Calibrate: reference points do not determine the constants");
        return false;
    }
    m_cc.c0 = dC0;
    m_cc.c1 = dC1;
    MarkCalibrated();
    return true;
}

int CLinearCalibImp::SetMainCalibConstants(double dC0, double dC1, double /*dC2*/, int nMode)
{
    m_cc.c0 = dC0;
    m_cc.c1 = dC1;
    m_cc.m_nCalibMode = nMode;
    return nMode;
}

int CLinearCalibImp::GetMainCalibConstants(double& dC0, double& dC1, double& dC2, int& nMode) const
{
    dC0 = m_cc.c0;
    dC1 = m_cc.c1;
    // Always reported as 0, since this calibration has no third coefficient.
    dC2 = 0.0;
    nMode = m_cc.m_nCalibMode;
    return nMode;
}

} // namespace ZENIT::VNK
