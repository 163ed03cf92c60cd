#include "calibration/CorvaneCalibImp.h"

#include "calibration/CalibrationTrace.h"
#include "calibration/IndexRounding.h"
#include "calibration/LeastSquares.h"

#include <climits>
#include <cmath>
#include <cstddef>

namespace ZENIT::VNK {

namespace {

// The scalar inverse treats the parabola as a line while c2 is below this fraction of c1.
constexpr double kLinearSwitchRatio = 0.000001;
// Below this slope a line cannot be inverted.
constexpr double kMinInvertibleSlope = 0.00000001;

// The root of c2*r^2 + c1*r + (c0 - m) = 0 that the instrument's scale uses, computed in the
// form that avoids cancellation: q/c2 is the root far from zero, (c0 - m)/q the one near the
// line c0 + c1*r. dDiscriminant is c1^2 - 4*c2*(c0 - m); a negative one is treated as zero.
double QuadraticRaw(double dC0MinusMass, double dC1, double dC2, double dDiscriminant)
{
    const double dS = dDiscriminant >= 0.0 ? std::sqrt(dDiscriminant) : 0.0;
    const double dQ = dC1 > 0.0 ? -0.5 * (dC1 + dS) : -0.5 * (dC1 - dS);
    double dRaw = dQ / dC2;
    // With a rising slope and a falling curvature both roots can be positive, and the far one
    // lies beyond the turning point of the parabola, off the calibrated branch. With the
    // opposite signs the turning point lies at a positive raw value and the far root is the one
    // on the rising branch: the near one is on the falling side and can be negative.
    if (dRaw < 0.0 || (dC1 > 0.0 && dC2 < 0.0))
        dRaw = dC0MinusMass / dQ;
    return dRaw;
}

} // namespace

bool CCorvaneCalibImp::HasIndexScale(const char* szTrace)
{
    if (m_cc.m_dPointsPerUnit != 0.0)
        return true;
    // Every index would lie at an infinite raw value (or none at all, for index 0).
    SetCalibrationError(kCalibNotInvertible);
    CalibTrace(kTraceStrategy, "%s", szTrace);
    return false;
}

bool CCorvaneCalibImp::Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass)
{
    if (vecRaw.size() != vecRefMass.size()) {
        SetCalibrationError(kCalibLengthMismatch);
        CalibTrace(kTraceFront, "CCorvaneCalibImp::Calibrate: nDataPoints != arRefMass.size()");
        return false;
    }
    if (vecRaw.empty()) {
        CalibTrace(kTraceStrategy, "CCorvaneCalibImp::Calibrate: empty spectrum");
        return false;
    }
    if (vecRaw.size() == 1)
        return false;

    VectorDouble vecMass;
    PreciseMassToMass(vecRefMass, vecMass);
    double dC0 = 0.0;
    double dC1 = 0.0;
    double dC2 = 0.0;
    bool bFitted = false;
    if (vecRaw.size() == 2) {
        dC1 = (vecMass[0] - vecMass[1]) / (vecRaw[0] - vecRaw[1]);
        dC0 = vecMass[0] - dC1 * vecRaw[0];
        bFitted = std::isfinite(dC0) && std::isfinite(dC1);
    } else if (m_cc.m_nCalibMode == kCalibModeLine) {
        bFitted = DoLinearRegression(vecRaw, vecMass, dC0, dC1);
    } else {
        bFitted = DoQuadraticRegression(vecRaw, vecMass, dC0, dC1, dC2);
    }
    // Points on one raw value (or not finite) give no slope; keep the constants we have rather
    // than install infinities as a successful calibration.
    if (!bFitted) {
        CalibTrace(kTraceStrategy, "CCorvaneCalibImp::Calibrate: reference points do not determine the constants");
        return false;
    }
    // A curvature that small (or of the opposite sign to the slope) is fitted noise.
    if (dC1 * kLinearSwitchRatio >= dC2)
        dC2 = 0.0;
    m_cc.c0 = dC0;
    m_cc.c1 = dC1;
    m_cc.c2 = dC2;
    MarkCalibrated();
    return true;
}

double CCorvaneCalibImp::DIndexToRaw(double dIndex)
{
    if (!RequireConstants("CCOrvaneCalibImp::DIndexToRaw: not init"))
        return 0.0;
    if (!HasIndexScale("CCorvaneCalibImp::DIndexToRaw: m_cc.m_dPointsPerUnit = 0.0"))
        return 0.0;
    return (static_cast<double>(m_nIndexOffset) + m_cc.m_dIndexStart + dIndex) / m_cc.m_dPointsPerUnit;
}

double CCorvaneCalibImp::IndexToRaw(int nIndex)
{
    return CCorvaneCalibImp::DIndexToRaw(static_cast<double>(nIndex));
}

double CCorvaneCalibImp::RawToDIndex(double dRaw)
{
    if (!RequireConstants("CCOrvaneCalibImp::RawToDIndex: not init"))
        return 0.0;
    return dRaw * m_cc.m_dPointsPerUnit - m_cc.m_dIndexStart - static_cast<double>(m_nIndexOffset);
}

int CCorvaneCalibImp::RawToIndex(double dRaw)
{
    if (!RequireConstants("CCOrvaneCalibImp::RawToIndex: not init"))
        return 0;
    return TruncateToIndex(CCorvaneCalibImp::RawToDIndex(dRaw) + 0.5);
}

int CCorvaneCalibImp::IndexToRaw(const std::vector<int>& vecIndex, VectorDouble& vecRaw)
{
    if (!HasIndexScale("CCorvaneCalibImp::IndexToRaw: m_cc.m_dPointsPerUnit = 0.0"))
        return GetCalibrationError();
    const double dReciprocal = 1.0 / m_cc.m_dPointsPerUnit;
    const double dOffset = static_cast<double>(m_nIndexOffset);
    const double dStart = m_cc.m_dIndexStart;
    vecRaw.resize(vecIndex.size());
    for (std::size_t k = 0; k < vecIndex.size(); ++k)
        vecRaw[k] = (static_cast<double>(vecIndex[k]) + dOffset + dStart) * dReciprocal;
    return kCalibOk;
}

int CCorvaneCalibImp::DIndexToRaw(const VectorDouble& vecDIndex, VectorDouble& vecRaw)
{
    if (!HasIndexScale("CCorvaneCalibImp::DIndexToRaw: m_cc.m_dPointsPerUnit = 0.0"))
        return GetCalibrationError();
    const double dReciprocal = 1.0 / m_cc.m_dPointsPerUnit;
    const double dOffset = static_cast<double>(m_nIndexOffset);
    const double dStart = m_cc.m_dIndexStart;
    vecRaw.resize(vecDIndex.size());
    for (std::size_t k = 0; k < vecDIndex.size(); ++k)
        vecRaw[k] = (dOffset + vecDIndex[k] + dStart) * dReciprocal;
    return kCalibOk;
}

int CCorvaneCalibImp::RawToDIndex(const VectorDouble& vecRaw, VectorDouble& vecDIndex)
{
    const double dOffset = static_cast<double>(m_nIndexOffset);
    vecDIndex.resize(vecRaw.size());
    for (std::size_t k = 0; k < vecRaw.size(); ++k)
        vecDIndex[k] = vecRaw[k] * m_cc.m_dPointsPerUnit - m_cc.m_dIndexStart - dOffset;
    return kCalibOk;
}

int CCorvaneCalibImp::RawToIndex(const VectorDouble& vecRaw, std::vector<int>& vecIndex)
{
    // Unlike the scalar form the offset is taken off after rounding. Truncation goes toward
    // zero, so the two forms differ by one where the rounded value falls below zero.
    vecIndex.resize(vecRaw.size());
    for (std::size_t k = 0; k < vecRaw.size(); ++k)
        vecIndex[k] = SaturatingSubtract(
            TruncateToIndex(vecRaw[k] * m_cc.m_dPointsPerUnit + 0.5 - m_cc.m_dIndexStart), m_nIndexOffset);
    return kCalibOk;
}

double CCorvaneCalibImp::RawToMass(double dRaw)
{
    if (!RequireCalibrated("CCorvaneCalibImp: object not calibrated"))
        return 0.0;
    if (m_cc.c1 == 0.0) {
        SetCalibrationError(kCalibNotInvertible);
        CalibTrace(kTraceStrategy, "CCorvaneCalibImp::RawToMass: m_cc.c1 = 0.0");
        return -1.0;
    }
    const double dMass = (dRaw * m_cc.c2 + m_cc.c1) * dRaw + m_cc.c0;
    return m_cc.m_bPreciseMass ? MassToPreciseMass(dMass) : dMass;
}

int CCorvaneCalibImp::RawToMass(const VectorDouble& vecRaw, VectorDouble& vecMass)
{
    if (!RequireCalibrated("CCorvaneCalibImp: object not calibrated"))
        return GetCalibrationError();
    if (m_cc.c1 == 0.0) {
        SetCalibrationError(kCalibNotInvertible);
        CalibTrace(kTraceStrategy, "CCorvaneCalibImp::RawToMass: m_cc.c1 = 0.0");
        return GetCalibrationError();
    }
    const double dC0 = m_cc.c0;
    const double dC1 = m_cc.c1;
    const double dC2 = m_cc.c2;
    vecMass.resize(vecRaw.size());
    for (std::size_t k = 0; k < vecRaw.size(); ++k)
        vecMass[k] = (vecRaw[k] * dC2 + dC1) * vecRaw[k] + dC0;
    if (m_cc.m_bPreciseMass)
        for (double& dMass : vecMass)
            dMass = MassToPreciseMass(dMass);
    return GetCalibrationError();
}

double CCorvaneCalibImp::MassToRaw(double dMass)
{
    if (!RequireCalibrated("CCorvaneCalibImp::MassToRaw: object not calibrated"))
        return 0.0;
    if (m_cc.m_bPreciseMass)
        dMass = PreciseMassToMass(dMass);
    const double dC0 = m_cc.c0;
    const double dC1 = m_cc.c1;
    const double dC2 = m_cc.c2;
    // An exactly zero c2 is a line whatever the sign of c1: the quadratic formula would divide
    // by it.
    if (dC1 * kLinearSwitchRatio > std::fabs(dC2) || dC2 == 0.0) {
        if (std::fabs(dC1) < kMinInvertibleSlope) {
            SetCalibrationError(kCalibNotInvertible);
            return 0.0;
        }
        return (dMass - dC0) / dC1;
    }
    return QuadraticRaw(dC0 - dMass, dC1, dC2, dC1 * dC1 - 4.0 * dC2 * (dC0 - dMass));
}

int CCorvaneCalibImp::MassToRaw(const VectorDouble& vecMass, VectorDouble& vecRaw)
{
    if (!RequireCalibrated("CCorvaneCalibImp: object not calibrated"))
        return GetCalibrationError();
    const double dC0 = m_cc.c0;
    const double dC1 = m_cc.c1;
    const double dC2 = m_cc.c2;
    const bool bPrecise = m_cc.m_bPreciseMass;
    if (dC2 == 0.0) {
        if (dC1 == 0.0) {
            SetCalibrationError(kCalibNotInvertible);
            CalibTrace(kTraceStrategy, "CCorvaneCalibImp::MassToRaw: m_cc.c1 = 0.0");
            return GetCalibrationError();
        }
        vecRaw.resize(vecMass.size());
        for (std::size_t k = 0; k < vecMass.size(); ++k) {
            const double dMass = bPrecise ? PreciseMassToMass(vecMass[k]) : vecMass[k];
            vecRaw[k] = (dMass - dC0) / dC1;
        }
        return GetCalibrationError();
    }
    const double dFixedDiscriminant = dC1 * dC1 - 4.0 * dC2 * dC0;
    vecRaw.resize(vecMass.size());
    for (std::size_t k = 0; k < vecMass.size(); ++k) {
        const double dMass = bPrecise ? PreciseMassToMass(vecMass[k]) : vecMass[k];
        vecRaw[k] = QuadraticRaw(dC0 - dMass, dC1, dC2, dFixedDiscriminant + 4.0 * dC2 * dMass);
    }
    return GetCalibrationError();
}

int CCorvaneCalibImp::IndexRangeToMass(int nFirstIndex, std::size_t nCount, VectorDouble& vecMass)
{
    // What the scalar forms would do point by point, with their checks made once: none of them
    // can change its outcome within the range. No points, no calls, and no code changes.
    if (nCount == 0) {
        vecMass.clear();
        return GetCalibrationError();
    }
    if (!RequireCalibrated("CCorvaneCalibImp: object not calibrated")) {
        vecMass.assign(nCount, 0.0);
        return GetCalibrationError();
    }
    if (m_cc.c1 == 0.0 || m_nCalibError == kCalibNotInitialised || m_cc.m_dPointsPerUnit == 0.0) {
        // Without constants of the index scale, or with a scale of zero points per unit, every
        // point has raw value 0.0, and with a zero slope every point fails alike: the one mass
        // of the first point stands for all.
        const double dMass = CCorvaneCalibImp::RawToMass(CCorvaneCalibImp::IndexToRaw(nFirstIndex));
        vecMass.assign(nCount, dMass);
        return GetCalibrationError();
    }

    // The scalar operation order, so that every mass is that of RawToMass(IndexToRaw(i)) to the
    // last bit: the offset and start are summed first, then the index, then divided (not
    // multiplied by a reciprocal). Indices are exact integers in a double either way. Within the
    // int range each is converted from its integer on its own, so that no point waits for the
    // one before and the compiler can work on several at once.
    const double dBase = static_cast<double>(m_nIndexOffset) + m_cc.m_dIndexStart;
    const double dPointsPerUnit = m_cc.m_dPointsPerUnit;
    const double dC0 = m_cc.c0;
    const double dC1 = m_cc.c1;
    const double dC2 = m_cc.c2;
    vecMass.resize(nCount);
    double* pMass = vecMass.data();
    const bool bIntRange = nCount <= static_cast<std::size_t>(INT_MAX) &&
                           static_cast<long long>(nCount) - 1 <= INT_MAX - static_cast<long long>(nFirstIndex);
    if (bIntRange) {
        const int nCount32 = static_cast<int>(nCount);
        for (int k = 0; k < nCount32; ++k) {
            const double dRaw = (dBase + static_cast<double>(nFirstIndex + k)) / dPointsPerUnit;
            pMass[k] = (dRaw * dC2 + dC1) * dRaw + dC0;
        }
    } else {
        double dIndex = static_cast<double>(nFirstIndex);
        for (std::size_t k = 0; k < nCount; ++k, dIndex += 1.0) {
            const double dRaw = (dBase + dIndex) / dPointsPerUnit;
            pMass[k] = (dRaw * dC2 + dC1) * dRaw + dC0;
        }
    }
    if (m_cc.m_bPreciseMass)
        for (std::size_t k = 0; k < nCount; ++k)
            pMass[k] = MassToPreciseMass(pMass[k]);
    return GetCalibrationError();
}

int CCorvaneCalibImp::SetMainCalibConstants(double dC0, double dC1, double dC2, int nMode)
{
    StorePolynomialMainConstants(*this, m_cc, dC0, dC1, dC2, nMode);
    return nMode;
}

int CCorvaneCalibImp::GetMainCalibConstants(double& dC0, double& dC1, double& dC2, int& nMode) const
{
    return LoadPolynomialMainConstants(m_cc, dC0, dC1, dC2, nMode);
}

} // namespace ZENIT::VNK
