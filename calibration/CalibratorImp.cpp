/*
 * Supplies the shared behaviour of a calibration strategy on top of its per-point conversions and
 * its two-argument raw-value fit. The vector conversions loop over the scalar ones. The index,
 * fractional-index and auxiliary fit forms each reduce to that raw-value fit. The apparent-mass
 * maps are identities. A precise-mass correction is kept as a polynomial over a mass range, and
 * ppm errors are computed from the mass conversion. Two pieces of state are shared by all methods:
 * the error code and the calibrated flag. Fits set the flag, and MarkCalibrated and
 * ReportNotCalibrated move the error code between not-initialised and ok.
 */
#include "calibration/CalibratorImp.h"

#include "calibration/CalibrationTrace.h"

#include <algorithm>
#include <cstddef>

namespace ZENIT::VNK {

namespace {

constexpr double kPartsPerMillion = 1000000.0;

} // namespace

// Deep-copies the precise-mass function so that the two objects never share it. The search width
// is reset to 1.0 rather than copied.
CCalibratorImp::CCalibratorImp(const CCalibratorImp& other)
    : m_nCalibError(other.m_nCalibError),
      m_bCalibrated(other.m_bCalibrated),
      m_nIndexOffset(other.m_nIndexOffset),
      m_pPreciseMassFunction(other.m_pPreciseMassFunction
                                 ? std::make_unique<CFunction>(*other.m_pPreciseMassFunction)
                                 : nullptr),
      m_dPreciseSearchWidth(1.0),
      m_dPreciseMassLow(other.m_dPreciseMassLow),
      m_dPreciseMassHigh(other.m_dPreciseMassHigh)
{
}

CCalibratorImp& CCalibratorImp::operator=(const CCalibratorImp& other)
{
    if (this != &other) {
        // The function is copied before any member is assigned, so if that copy throws, this
        // object is left exactly as it was.
        auto pFunction = other.m_pPreciseMassFunction ? std::make_unique<CFunction>(*other.m_pPreciseMassFunction)
                                                      : nullptr;
        m_nCalibError = other.m_nCalibError;
        m_bCalibrated = other.m_bCalibrated;
        m_nIndexOffset = other.m_nIndexOffset;
        m_pPreciseMassFunction = std::move(pFunction);
        m_dPreciseSearchWidth = 1.0;
        m_dPreciseMassLow = other.m_dPreciseMassLow;
        m_dPreciseMassHigh = other.m_dPreciseMassHigh;
    }
    return *this;
}

CCalibratorImp::~CCalibratorImp() = default;

// The option is ignored here; this form ends in the raw-value fit through the three-argument form.
bool CCalibratorImp::Calibrate(const VectorDouble& vecAux, const VectorDouble& vecRaw, const VectorDouble& vecRefMass,
                               int /*nOption*/)
{
    m_bCalibrated = Calibrate(vecAux, vecRaw, vecRefMass);
    return m_bCalibrated;
}

// The auxiliary values are dropped, so the fit uses only raw values and reference masses.
bool CCalibratorImp::Calibrate(const VectorDouble& /*vecAux*/, const VectorDouble& vecRaw,
                               const VectorDouble& vecRefMass)
{
    m_bCalibrated = Calibrate(vecRaw, vecRefMass);
    return m_bCalibrated;
}

bool CCalibratorImp::Calibrate(const std::vector<int>& vecIndex, const VectorDouble& vecRefMass, int /*nOption*/)
{
    // Indices are turned into raw values under the mapping in force before the fit, so the result
    // depends on the current index-to-raw relation.
    VectorDouble vecRaw;
    IndexToRaw(vecIndex, vecRaw);
    m_bCalibrated = Calibrate(vecRaw, vecRefMass);
    return m_bCalibrated;
}

bool CCalibratorImp::CalibrateDIndex(const VectorDouble& vecDIndex, const VectorDouble& vecRefMass, int /*nOption*/)
{
    VectorDouble vecRaw;
    DIndexToRaw(vecDIndex, vecRaw);
    m_bCalibrated = Calibrate(vecRaw, vecRefMass);
    return m_bCalibrated;
}

int CCalibratorImp::IndexToRaw(const std::vector<int>& vecIndex, VectorDouble& vecRaw)
{
    // Returns kCalibOk whatever the error state, unlike the mass conversions below, which return
    // the current error code.
    vecRaw.resize(vecIndex.size());
    for (std::size_t k = 0; k < vecIndex.size(); ++k)
        vecRaw[k] = IndexToRaw(vecIndex[k]);
    return kCalibOk;
}

int CCalibratorImp::RawToIndex(const VectorDouble& vecRaw, std::vector<int>& vecIndex)
{
    vecIndex.resize(vecRaw.size());
    for (std::size_t k = 0; k < vecRaw.size(); ++k)
        vecIndex[k] = RawToIndex(vecRaw[k]);
    return kCalibOk;
}

int CCalibratorImp::DIndexToRaw(const VectorDouble& vecDIndex, VectorDouble& vecRaw)
{
    vecRaw.resize(vecDIndex.size());
    for (std::size_t k = 0; k < vecDIndex.size(); ++k)
        vecRaw[k] = DIndexToRaw(vecDIndex[k]);
    return kCalibOk;
}

int CCalibratorImp::RawToDIndex(const VectorDouble& vecRaw, VectorDouble& vecDIndex)
{
    vecDIndex.resize(vecRaw.size());
    for (std::size_t k = 0; k < vecRaw.size(); ++k)
        vecDIndex[k] = RawToDIndex(vecRaw[k]);
    return kCalibOk;
}

int CCalibratorImp::RawToMass(const VectorDouble& vecRaw, VectorDouble& vecMass)
{
    vecMass.resize(vecRaw.size());
    for (std::size_t k = 0; k < vecRaw.size(); ++k)
        vecMass[k] = RawToMass(vecRaw[k]);
    return GetCalibrationError();
}

int CCalibratorImp::MassToRaw(const VectorDouble& vecMass, VectorDouble& vecRaw)
{
    vecRaw.resize(vecMass.size());
    for (std::size_t k = 0; k < vecMass.size(); ++k)
        vecRaw[k] = MassToRaw(vecMass[k]);
    return GetCalibrationError();
}

int CCalibratorImp::IndexRangeToMass(int nFirstIndex, std::size_t nCount, VectorDouble& vecMass)
{
    // Each mass goes through IndexToRaw and then RawToMass, the same chain as the scalar path. For
    // example, nFirstIndex 10 and nCount 3 give the masses of indices 10, 11 and 12.
    vecMass.resize(nCount);
    for (std::size_t k = 0; k < nCount; ++k)
        vecMass[k] = RawToMass(IndexToRaw(nFirstIndex + static_cast<int>(k)));
    return GetCalibrationError();
}

// In the base class, apparent mass equals mass. The copying form copies the values and then calls
// the in-place form, so overriding the in-place form changes both.
int CCalibratorImp::AppMassToMass(VectorDouble& /*vecMass*/)
{
    return kCalibOk;
}

int CCalibratorImp::AppMassToMass(const VectorDouble& vecAppMass, VectorDouble& vecMass)
{
    vecMass = vecAppMass;
    return AppMassToMass(vecMass);
}

double CCalibratorImp::AppMassToMass(double dAppMass)
{
    return dAppMass;
}

int CCalibratorImp::MassToAppMass(VectorDouble& /*vecMass*/)
{
    return kCalibOk;
}

int CCalibratorImp::MassToAppMass(const VectorDouble& vecMass, VectorDouble& vecAppMass)
{
    vecAppMass = vecMass;
    return MassToAppMass(vecAppMass);
}

double CCalibratorImp::MassToAppMass(double dMass)
{
    return dMass;
}

int CCalibratorImp::SetCalibrationError(int nError)
{
    m_nCalibError = nError;
    return m_nCalibError;
}

int CCalibratorImp::GetCalibrationError() const
{
    return m_nCalibError;
}

bool CCalibratorImp::GetCalibrationStatus() const
{
    return m_bCalibrated;
}

void CCalibratorImp::SetCalibConstants(const CCalibrationConstants& cc)
{
    // The range is stored even when there are no coefficients, so a function installed earlier
    // stays in use under the new range.
    m_dPreciseMassLow = cc.m_dMassRangeLow;
    m_dPreciseMassHigh = cc.m_dMassRangeHigh;
    if (cc.m_vecPreciseMassCoeffs.empty())
        return;
    // The stored coefficients describe the deviation from the identity; the function is the
    // whole map, so the linear term gains 1.
    VectorDouble vecCoeffs = cc.m_vecPreciseMassCoeffs;
    // For example, coefficients {c0} become {c0, 1.0}, and {c0, c1, c2} become {c0, c1 + 1.0, c2}.
    if (vecCoeffs.size() < 2)
        vecCoeffs.push_back(1.0);
    else
        vecCoeffs[1] += 1.0;
    m_pPreciseMassFunction = std::make_unique<CFunction>(CFunction::kKindPolynomial,
                                                         VectorDouble{m_dPreciseMassLow, m_dPreciseMassHigh}, vecCoeffs);
}

int CCalibratorImp::CalcFragmentMasses(double /*dPrecursorMass*/, const VectorDouble& /*vecRaw*/,
                                       VectorDouble& vecMass, int /*nFirst*/, int /*nOption*/)
{
    vecMass.clear();
    return kCalibOk;
}

int CCalibratorImp::SetPrecursor(double /*dPrecursorMass*/, double /*dPrecursorRaw*/, int /*nSegment*/,
                                 int /*nOption*/)
{
    return kCalibOk;
}

double CCalibratorImp::PreciseMassToMass(double dPreciseMass) const
{
    // The bounds are strict: a mass exactly at the low or high limit comes back unchanged, as does
    // any mass when no function is installed.
    if (m_pPreciseMassFunction && m_dPreciseMassLow < dPreciseMass && dPreciseMass < m_dPreciseMassHigh)
        return m_pPreciseMassFunction->Value(dPreciseMass);
    return dPreciseMass;
}

double CCalibratorImp::MassToPreciseMass(double dMass) const
{
    // The whole search window must lie inside the range. With range (100, 500) and width 1.0, a
    // mass of 100.5 gives a window starting at 99.5, which is not above 100, so 100.5 is returned
    // unchanged. The mass is also returned as it is when FindRoot fails.
    if (m_pPreciseMassFunction && dMass - m_dPreciseSearchWidth > m_dPreciseMassLow &&
        dMass + m_dPreciseSearchWidth < m_dPreciseMassHigh) {
        double dRoot = dMass;
        if (m_pPreciseMassFunction->FindRoot(dMass, dMass - m_dPreciseSearchWidth, dMass + m_dPreciseSearchWidth,
                                             dRoot))
            return dRoot;
    }
    return dMass;
}

void CCalibratorImp::PreciseMassToMass(const VectorDouble& vecIn, VectorDouble& vecOut) const
{
    vecOut.resize(vecIn.size());
    for (std::size_t k = 0; k < vecIn.size(); ++k)
        vecOut[k] = PreciseMassToMass(vecIn[k]);
}

void CCalibratorImp::MassToPreciseMass(const VectorDouble& vecIn, VectorDouble& vecOut) const
{
    vecOut.resize(vecIn.size());
    for (std::size_t k = 0; k < vecIn.size(); ++k)
        vecOut[k] = MassToPreciseMass(vecIn[k]);
}

double CCalibratorImp::CalcErrorInPPM(double dRaw, double dRefMass)
{
    // For example, a computed mass of 500.001 against a reference of 500 gives 0.001 / 500 × 1e6 =
    // 2 ppm.
    return (RawToMass(dRaw) - dRefMass) / dRefMass * kPartsPerMillion;
}

double CCalibratorImp::CalcErrorInPPM(int nIndex, double dRefMass)
{
    return CalcErrorInPPM(IndexToRaw(nIndex), dRefMass);
}

int CCalibratorImp::CalcErrorInPPM(const VectorDouble& vecRaw, const VectorDouble& vecRefMass, VectorDouble& vecPPM)
{
    return CalcErrorsInPPM(vecRaw, vecRefMass, vecPPM);
}

int CCalibratorImp::CalcErrorInPPM(const std::vector<int>& vecIndex, const VectorDouble& vecRefMass,
                                   VectorDouble& vecPPM)
{
    return CalcErrorsInPPM(vecIndex, vecRefMass, vecPPM);
}

template <class TPoint>
int CCalibratorImp::CalcErrorsInPPM(const std::vector<TPoint>& vecPoints, const VectorDouble& vecRefMass,
                                    VectorDouble& vecPPM)
{
    vecPPM.clear();
    // Only pairs up to the shorter vector are used. The value for a point is appended before the
    // status check, so the output ends with the first point after which the strategy reports
    // itself uncalibrated.
    const std::size_t nPairs = std::min(vecPoints.size(), vecRefMass.size());
    vecPPM.reserve(nPairs);
    for (std::size_t k = 0; k < nPairs; ++k) {
        vecPPM.push_back(CalcErrorInPPM(vecPoints[k], vecRefMass[k]));
        if (!GetCalibrationStatus())
            break;
    }
    return GetCalibrationError();
}

void CCalibratorImp::MarkCalibrated()
{
    // Any error code other than not-initialised is kept, so an earlier failure code is not cleared
    // by this call.
    m_bCalibrated = true;
    if (GetCalibrationError() == kCalibNotInitialised)
        SetCalibrationError(kCalibOk);
}

bool CCalibratorImp::ReportNotCalibrated(const char* szTrace)
{
    // Only the error code changes; m_bCalibrated keeps its value.
    SetCalibrationError(kCalibNotInitialised);
    CalibTrace(kTraceStrategy, "%s", szTrace);
    return false;
}

bool CCalibratorImp::ReportNoConstants(const char* szTrace) const
{
    // Leaves both the error code and the calibrated flag untouched and only traces the message.
    CalibTrace(kTraceStrategy, "%s", szTrace);
    return false;
}

} // namespace ZENIT::VNK
