/*
 * Turns raw values into fragment masses in two stages: the embedded time-of-flight calibrator
 * m_calTOF gives a mass, and the polynomial m_pCorrection, when present, corrects it. MassToRaw
 * runs the two stages backwards. m_pCorrection is derived from m_cc.m_vecCorrectionCoeffs and is
 * rebuilt after every change of the record: by Calibrate, and by installing, restoring or
 * switching constants.
 */
#include "calibration/ZUZUCalibImp.h"

#include "calibration/CalibrationTrace.h"
#include "calibration/LeastSquares.h"
#include "calibration/MonotoneInverse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZENIT::VNK {

CZUZUCalibImp::CZUZUCalibImp(const CZUZUCalibImp& other)
    : CFragmentCalibImp(other),
      m_pCorrection(other.m_pCorrection ? std::make_unique<CFunction>(*other.m_pCorrection) : nullptr)
{
}

// The new correction is copied before anything is assigned, so a failing allocation leaves this
// object unchanged.
CZUZUCalibImp& CZUZUCalibImp::operator=(const CZUZUCalibImp& other)
{
    if (this != &other) {
        auto pCorrection = other.m_pCorrection ? std::make_unique<CFunction>(*other.m_pCorrection) : nullptr;
        CFragmentCalibImp::operator=(other);
        m_pCorrection = std::move(pCorrection);
    }
    return *this;
}

void CZUZUCalibImp::RebuildCorrection()
{
    // No coefficients means no function, which RawToMass and MassToRaw treat as the identity.
    if (m_cc.m_vecCorrectionCoeffs.empty()) {
        m_pCorrection.reset();
        return;
    }
    m_pCorrection = std::make_unique<CFunction>(CFunction::kKindPolynomial,
                                                VectorDouble{m_cc.m_dMassRangeLow, m_cc.m_dMassRangeHigh},
                                                m_cc.m_vecCorrectionCoeffs);
}

void CZUZUCalibImp::SetCalibConstants(const CCalibrationConstants& cc)
{
    CFragmentCalibImp::SetCalibConstants(cc);
    // Rebuilt after the base has replaced m_cc; keeping the old function would leave conversions
    // on the previous record's polynomial.
    RebuildCorrection();
}

int CZUZUCalibImp::RestoreCalibConstants()
{
    const int nResult = CFragmentCalibImp::RestoreCalibConstants();
    RebuildCorrection();
    return nResult;
}

void CZUZUCalibImp::SwitchCalibConstants()
{
    CFragmentCalibImp::SwitchCalibConstants();
    RebuildCorrection();
}

double CZUZUCalibImp::RawToMass(double dRaw)
{
    if (!RequireCalibrated("CZUZUCalibImp::RawToMass: object not calibrated"))
        return 0.0;
    const double dTOFMass = TakeEmbeddedError(m_calTOF.RawToMass(dRaw));
    // If this object's error is set after the embedded conversion, zero is returned and the
    // correction is never applied to a failed value.
    if (GetCalibrationError() != kCalibOk)
        return 0.0;
    double dMass = m_pCorrection ? m_pCorrection->Value(dTOFMass) : dTOFMass;
    if (m_cc.m_bPreciseMass)
        dMass = MassToPreciseMass(dMass);
    return dMass;
}

double CZUZUCalibImp::MassToRaw(double dMass)
{
    if (!RequireCalibrated("CZUZUCalibImp::MassToRaw: object not calibrated"))
        return 0.0;
    if (m_cc.m_bPreciseMass)
        dMass = PreciseMassToMass(dMass);
    double dTOFMass = dMass;
    if (m_pCorrection) {
        const CFunction& correction = *m_pCorrection;
        // The correction is inverted numerically with SolveNear; when no time-of-flight mass
        // reaches dMass, there is no raw value to give.
        if (!SolveNear([&correction](double dX) { return correction.Value(dX); }, dMass, dMass,
                       -std::numeric_limits<double>::max(), dTOFMass)) {
            SetCalibrationError(kCalibNotInvertible);
            CalibTrace(kTraceStrategy, "CZUZUCalibImp::MassToRaw: correction does not reach mass %f", dMass);
            return 0.0;
        }
    }
    return TakeEmbeddedError(m_calTOF.MassToRaw(dTOFMass));
}

bool CZUZUCalibImp::Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass)
{
    if (vecRaw.size() != vecRefMass.size()) {
        SetCalibrationError(kCalibLengthMismatch);
        CalibTrace(kTraceFront, "CZUZUCalibImp::Calibrate: nDataPoints != arRefMass.size()");
        return false;
    }
    if (vecRaw.empty()) {
        CalibTrace(kTraceStrategy, "CZUZUCalibImp::Calibrate: no data points");
        return false;
    }
    VectorDouble vecTOFMass;
    if (m_calTOF.RawToMass(vecRaw, vecTOFMass) != kCalibOk) {
        SetCalibrationError(m_calTOF.GetCalibrationError());
        CalibTrace(kTraceStrategy, "CZUZUCalibImp::Calibrate: time-of-flight constants not usable");
        return false;
    }
    VectorDouble vecMass;
    PreciseMassToMass(vecRefMass, vecMass);

    VectorDouble vecCoeffs;
    if (vecRaw.size() == 1) {
        // One point fixes only a shift: reference 100 at time-of-flight mass 99.5 gives q = {0.5,
        // 1}, that is, mass = 0.5 + m.
        vecCoeffs = {vecMass[0] - vecTOFMass[0], 1.0};
    } else {
        // Keeps the degree between 1 and the number of points less one: the default 2 becomes 1
        // with two points, and a degree of 0 is raised to 1.
        const int nDegree = static_cast<int>(
            std::clamp<unsigned long long>(m_cc.m_uCorrectionDegree, 1ULL, vecRaw.size() - 1));
        if (!FitPolynomial(vecTOFMass, vecMass, nDegree, vecCoeffs)) {
            CalibTrace(kTraceStrategy, "CZUZUCalibImp::Calibrate: reference points do not determine the correction");
            return false;
        }
    }
    if (!std::isfinite(vecCoeffs[0]))
        return false;
    m_cc.m_vecCorrectionCoeffs = vecCoeffs;
    RebuildCorrection();
    MarkCalibrated();
    return true;
}

int CZUZUCalibImp::GetCorrectionCoefficients(VectorDouble& vecCoeffs) const
{
    vecCoeffs = m_cc.m_vecCorrectionCoeffs;
    return kCalibOk;
}

} // namespace ZENIT::VNK
