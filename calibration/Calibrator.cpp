/*
 * Wraps a calibration strategy object, created from a strategy ID by CreateCalibratorImp and owned
 * through m_pImp, behind a facade that never lets an exception escape. Nearly every public method
 * runs through Forward, which checks initialisation, calls the strategy, and turns a missing
 * strategy or any exception into an error code in m_nCalibError plus a fixed fallback return
 * value. Fitting and constant-setting calls go through ForwardReset, which clears that code first.
 * Index results are clamped to an optional index range kept in m_LVI, m_HVI and m_bRangeSet.
 * Composite conversions, recalibration and mass-width work call back into the public wrappers,
 * routing values through raw units and pairs of SwitchCalibConstants calls, so each step is
 * guarded on its own and any error it records stays visible to the later GetCalibrationError.
 */
#include "calibration/Calibrator.h"

#include "calibration/CalibrationTrace.h"
#include "calibration/CalibratorImpFactory.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace ZENIT::VNK {

namespace {

// Sentinels for an unset side of the index range. They matter only when the other side is set,
// because the clamps return early while m_bRangeSet is false. In that case no int can fall below
// INT_MIN or above INT_MAX, so the unset side never clamps.
constexpr int kRangeUnsetLow = INT_MIN;
constexpr int kRangeUnsetHigh = INT_MAX;
// A window that measures no data points is retried at a slightly lower mass, a bounded number
// of times: masses that never map to distinct indices must not recurse without end.
constexpr double kWidthRetryMassFactor = 0.95;
// With 64 retries the unbounded path of MassWidthToIndex measures at most 65 windows, the last at
// 0.95^64 of the starting mass, about 3.8 percent of it.
constexpr int kMaxWidthRetries = 64;

// The name goes in as an argument to a fixed "%s" format, so a percent sign in it is printed
// rather than read as a conversion.
void TraceUninitialised(const char* szName)
{
    CalibTrace(kTraceFront, "%s", szName);
}

// The mode travels with the main constants; rewriting them unchanged sets only the mode.
void SetFitMode(CCalibratorImp& imp, int nMode)
{
    double dC0 = 0.0;
    double dC1 = 0.0;
    double dC2 = 0.0;
    int nOldMode = 0;
    // The old mode is read only because the getter fills all four outputs; it is then discarded,
    // and the three constants go back exactly as read.
    imp.GetMainCalibConstants(dC0, dC1, dC2, nOldMode);
    imp.SetMainCalibConstants(dC0, dC1, dC2, nMode);
}

} // namespace

// Shared guard for the wrappers. When IsInitialized() is false it records kCalibNotInitialised,
// traces szName at front level and returns neutral without calling the strategy; otherwise it
// returns call's result. Any exception thrown by the call is caught, recorded as kCalibException
// and answered with onException, which lets the function be noexcept. Callers pick the two values,
// for example kPPMUndefined against 0.0 for CalcErrorInPPM, so the two failures can differ by
// value.
template <class TResult, class TCall>
TResult CCalibrator::Forward(const char* szName, TResult neutral, TResult onException, TCall call) noexcept
{
    try {
        if (!IsInitialized()) {
            m_nCalibError = kCalibNotInitialised;
            TraceUninitialised(szName);
            return neutral;
        }
        return call(*m_pImp);
    } catch (...) {
        m_nCalibError = kCalibException;
        return onException;
    }
}

// Clears the recorded error before forwarding, so a code left by an earlier call neither masks
// this call's outcome in GetCalibrationError nor survives a successful fit. When the strategy is
// missing, Forward at once replaces the cleared code with kCalibNotInitialised.
template <class TResult, class TCall>
TResult CCalibrator::ForwardReset(const char* szName, TResult neutral, TResult onException, TCall call) noexcept
{
    m_nCalibError = kCalibOk;
    return Forward(szName, neutral, onException, call);
}

// m_nStrategyID is set from nID before SetStrategy runs, so an invalid or ID_UNDEF ID stays
// recorded even though no strategy is created and the error becomes kCalibNotInitialised.
CCalibrator::CCalibrator(int nID) : m_nStrategyID(nID)
{
    try {
        SetStrategy(nID);
        // Both bounds negative leaves the range unset, so the index clamps start as pass-throughs.
        SetIndexRange(-1, -1);
    } catch (...) {
        m_nCalibError = kCalibException;
    }
}

// Copies the ID and error code as they are and gives the copy its own clone of the strategy; a
// source without a strategy yields a copy without one.
CCalibrator::CCalibrator(const CCalibrator& other)
    : m_nStrategyID(other.m_nStrategyID), m_nCalibError(other.m_nCalibError)
{
    try {
        // Feeding the stored bounds back through SetIndexRange rebuilds m_bRangeSet. Sentinel
        // bounds map to unset again, and any set bound lies in 0..INT_MAX-1 and is kept; for
        // example, m_LVI 10 with m_HVI INT_MAX gives a range set only below.
        SetIndexRange(other.m_LVI, other.m_HVI);
        if (other.m_pImp)
            m_pImp = other.m_pImp->Clone();
    } catch (...) {
        m_nCalibError = kCalibException;
    }
}

// Self-assignment returns at once. Otherwise the strategy is cloned before any member changes, so
// if the clone throws, this object keeps its old ID, range and strategy and only its error becomes
// kCalibException.
CCalibrator& CCalibrator::operator=(const CCalibrator& other)
{
    if (this == &other)
        return *this;
    try {
        std::unique_ptr<CCalibratorImp> pImp = other.m_pImp ? other.m_pImp->Clone() : nullptr;
        m_nStrategyID = other.m_nStrategyID;
        m_nCalibError = other.m_nCalibError;
        SetIndexRange(other.m_LVI, other.m_HVI);
        m_pImp = std::move(pImp);
    } catch (...) {
        m_nCalibError = kCalibException;
    }
    return *this;
}

CCalibrator::~CCalibrator() = default;

// Replaces the strategy with a fresh default one for nID. The old strategy and its constants are
// dropped first, so a failed creation leaves the calibrator uninitialised rather than still
// holding the previous strategy. On success the ID is stored and m_nCalibError is left as it was.
// On failure the ID keeps its previous value and the error becomes kCalibNotInitialised, traced as
// a notice for ID_UNDEF and as a front failure for any other unknown ID.
void CCalibrator::SetStrategy(int nID)
{
    try {
        CalibTrace(kTraceInfo, "CCalibrator::SetStrategy ID = %d", nID);
        m_pImp.reset();
        m_pImp = CreateCalibratorImp(nID);
        if (m_pImp) {
            m_nStrategyID = nID;
            return;
        }
        m_nCalibError = kCalibNotInitialised;
        if (nID == ID_UNDEF)
            CalibTrace(kTraceUndefNotice, "CCalibrator::CCalibrator(in ID) called with ID_UNDEF. Only for serialization!");
        else
            CalibTrace(kTraceFront, "CCalibrator::CCalibrator(in ID) called with invalid ID number");
    } catch (...) {
        m_nCalibError = kCalibException;
    }
}

// Returns an independent clone that the caller owns, so changes to it do not reach this
// calibrator. The result is null when there is no strategy or cloning throws, with
// kCalibNotInitialised or kCalibException recorded.
std::unique_ptr<CCalibratorImp> CCalibrator::GetStrategy()
{
    try {
        if (!m_pImp) {
            m_nCalibError = kCalibNotInitialised;
            CalibTrace(kTraceFront, "CCalibrator::GetStrategy: requestet strategy from uninitialized Calibrator Class");
            return nullptr;
        }
        return m_pImp->Clone();
    } catch (...) {
        m_nCalibError = kCalibException;
        return nullptr;
    }
}

// A negative low bound, or a high bound that is negative or INT_MAX, leaves that side unset at its
// sentinel; the range counts as set when either side is set. Example: (10, -1) gives m_LVI 10,
// m_HVI INT_MAX and m_bRangeSet true, so only indexes below 10 are raised.
void CCalibrator::SetIndexRange(int nLow, int nHigh)
{
    m_bRangeSet = false;
    if (nLow >= 0) {
        m_LVI = nLow;
        m_bRangeSet = true;
    } else {
        m_LVI = kRangeUnsetLow;
    }
    if (nHigh >= 0 && nHigh < kRangeUnsetHigh) {
        m_HVI = nHigh;
        m_bRangeSet = true;
    } else {
        m_HVI = kRangeUnsetHigh;
    }
}

// Clamps into m_LVI..m_HVI when a range is set; example with range 10..500: 3 becomes 10, 700
// becomes 500 and 42 stays.
int CCalibrator::ClampIndex(int nIndex) const
{
    if (!m_bRangeSet)
        return nIndex;
    if (nIndex < m_LVI)
        return m_LVI;
    if (nIndex > m_HVI)
        return m_HVI;
    return nIndex;
}

// Same clamp for fractional indexes. The int bounds convert to double exactly, so with a range of
// 10..500, 9.5 becomes 10.0 and 499.9 stays as it is.
double CCalibrator::ClampDIndex(double dIndex) const
{
    if (!m_bRangeSet)
        return dIndex;
    if (dIndex < static_cast<double>(m_LVI))
        return static_cast<double>(m_LVI);
    if (dIndex > static_cast<double>(m_HVI))
        return static_cast<double>(m_HVI);
    return dIndex;
}

// ---- error code and status

int CCalibrator::SetCalibrationError(int nError)
{
    // Sets the code on the strategy and mirrors it locally, so the next GetCalibrationError
    // reports nError without asking the strategy, unless nError is kCalibOk.
    return Forward("CCalibrator::SetCalibrationError(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) {
                       imp.SetCalibrationError(nError);
                       m_nCalibError = nError;
                       return nError;
                   });
}

// The locally recorded code wins: the strategy is asked only while the local code is kCalibOk, and
// its answer is cached. A wrapper-level failure such as kCalibException therefore stays reported
// until ClearCalibrationError, SetCalibrationError or a ForwardReset call such as a Calibrate
// overload replaces it.
int CCalibrator::GetCalibrationError()
{
    return Forward("CCalibrator::GetCalibrationError(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) {
                       if (m_nCalibError == kCalibOk)
                           m_nCalibError = imp.GetCalibrationError();
                       return m_nCalibError;
                   });
}

// Resets both the local code and the strategy's code, and returns what the strategy's
// SetCalibrationError returns. Without a strategy the reset is overwritten at once and the result
// is kCalibNotInitialised.
int CCalibrator::ClearCalibrationError()
{
    return ForwardReset("CCalibrator::ClearCalibrationError(): uninitialized implementation", kCalibNotInitialised,
                        kCalibException, [](CCalibratorImp& imp) { return imp.SetCalibrationError(kCalibOk); });
}

// Returns false both without a strategy and when the strategy throws; m_nCalibError tells the two
// apart.
bool CCalibrator::GetCalibrationStatus()
{
    return Forward("CCalibrator::GetCalibrationStatus(): uninitialized implementation", false, false,
                   [](CCalibratorImp& imp) { return imp.GetCalibrationStatus(); });
}

// ---- fitting

bool CCalibrator::Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass)
{
    // Every fit clears the recorded error first, so GetCalibrationError afterwards reflects this
    // fit only. The result is false when there is no strategy or the fit throws.
    return ForwardReset("CCalibrator::Calibrate(): uninitialized implementation", false, false,
                        [&](CCalibratorImp& imp) { return imp.Calibrate(vecRaw, vecRefMass); });
}

bool CCalibrator::Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass, int nMode)
{
    return ForwardReset("CCalibrator::Calibrate(): uninitialized implementation", false, false,
                        [&](CCalibratorImp& imp) {
                            // The mode is written into the main constants before fitting and stays
                            // stored with them after this call.
                            SetFitMode(imp, nMode);
                            return imp.Calibrate(vecRaw, vecRefMass);
                        });
}

// This overload and the CalibrateDIndex overload without a mode pass mode 0 to the strategy.
// Unlike the nMode overloads, they leave the mode stored in the main constants untouched.
bool CCalibrator::Calibrate(const std::vector<int>& vecIndex, const VectorDouble& vecRefMass)
{
    return ForwardReset("CCalibrator::Calibrate(): uninitialized implementation", false, false,
                        [&](CCalibratorImp& imp) { return imp.Calibrate(vecIndex, vecRefMass, 0); });
}

bool CCalibrator::Calibrate(const std::vector<int>& vecIndex, const VectorDouble& vecRefMass, int nMode)
{
    return ForwardReset("CCalibrator::Calibrate(): uninitialized implementation", false, false,
                        [&](CCalibratorImp& imp) {
                            SetFitMode(imp, nMode);
                            // The mode reaches the strategy twice: stored in the main constants
                            // and passed as an argument.
                            return imp.Calibrate(vecIndex, vecRefMass, nMode);
                        });
}

bool CCalibrator::CalibrateDIndex(const VectorDouble& vecDIndex, const VectorDouble& vecRefMass)
{
    return ForwardReset("CCalibrator::CalibrateDIndex(): uninitialized implementation", false, false,
                        [&](CCalibratorImp& imp) { return imp.CalibrateDIndex(vecDIndex, vecRefMass, 0); });
}

bool CCalibrator::CalibrateDIndex(const VectorDouble& vecDIndex, const VectorDouble& vecRefMass, int nMode)
{
    return ForwardReset("CCalibrator::CalibrateDIndex(): uninitialized implementation", false, false,
                        [&](CCalibratorImp& imp) {
                            SetFitMode(imp, nMode);
                            return imp.CalibrateDIndex(vecDIndex, vecRefMass, nMode);
                        });
}

bool CCalibrator::Calibrate(const VectorDouble& vecAux, const VectorDouble& vecRaw, const VectorDouble& vecRefMass)
{
    return ForwardReset("CCalibrator::Calibrate(): uninitialized implementation", false, false,
                        [&](CCalibratorImp& imp) { return imp.Calibrate(vecAux, vecRaw, vecRefMass); });
}

// The option goes only to the strategy call; unlike the nMode overloads, nothing is written into
// the main constants.
bool CCalibrator::Calibrate(const VectorDouble& vecAux, const VectorDouble& vecRaw, const VectorDouble& vecRefMass,
                            int nOption)
{
    return ForwardReset("CCalibrator::Calibrate(): uninitialized implementation", false, false,
                        [&](CCalibratorImp& imp) { return imp.Calibrate(vecAux, vecRaw, vecRefMass, nOption); });
}

// ---- constants

int CCalibrator::SetCalibConstants(const CCalibrationConstants& cc)
{
    // Returns the strategy's error code after it has taken the constants, so the caller sees
    // whether the strategy accepted them. Because the local code was just cleared, a later
    // GetCalibrationError asks the strategy again.
    return ForwardReset("CCalibrator::SetCalibConstants(): uninitialized implementation", kCalibNotInitialised,
                        kCalibException, [&](CCalibratorImp& imp) {
                            imp.SetCalibConstants(cc);
                            return imp.GetCalibrationError();
                        });
}

// Returns kCalibOk whenever the strategy call returns; only a missing strategy or an exception
// gives another code.
int CCalibrator::GetCalibConstants(CCalibrationConstants& cc)
{
    return Forward("CCalibrator::GetCalibConstants(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) {
                       imp.GetCalibConstants(cc);
                       return kCalibOk;
                   });
}

int CCalibrator::GetSavedCalibConstants(CCalibrationConstants& cc)
{
    return Forward("CCalibrator::GetSavedCalibConstants(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) {
                       imp.GetSavedCalibConstants(cc);
                       return kCalibOk;
                   });
}

int CCalibrator::SaveCalibConstants()
{
    return Forward("CCalibrator::SaveCalibConstants(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [](CCalibratorImp& imp) {
                       imp.SaveCalibConstants();
                       return kCalibOk;
                   });
}

// Returns the strategy's own result rather than kCalibOk, unlike SaveCalibConstants above.
int CCalibrator::RestoreCalibConstants()
{
    return Forward("CCalibrator::RestoreCalibConstants(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [](CCalibratorImp& imp) { return imp.RestoreCalibConstants(); });
}

// The recalibration methods below call this in pairs around a conversion.
int CCalibrator::SwitchCalibConstants()
{
    return Forward("CCalibrator::SwitchCalibConstants(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [](CCalibratorImp& imp) {
                       imp.SwitchCalibConstants();
                       return kCalibOk;
                   });
}

// Returns 0 both without a strategy and on an exception, so m_nCalibError is the only way to tell
// those cases from a 0 returned by the strategy.
int CCalibrator::SetMainCalibConstants(double dC0, double dC1, double dC2, int nMode)
{
    return Forward("CCalibrator::SetMainCalibConstants(): uninitialized implementation", 0, 0,
                   [&](CCalibratorImp& imp) { return imp.SetMainCalibConstants(dC0, dC1, dC2, nMode); });
}

int CCalibrator::GetMainCalibConstants(double& dC0, double& dC1, double& dC2, int& nMode)
{
    return Forward("CCalibrator::GetMainCalibConstants(): uninitialized implementation", 0, 0,
                   [&](CCalibratorImp& imp) { return imp.GetMainCalibConstants(dC0, dC1, dC2, nMode); });
}

// ---- scalar conversions

int CCalibrator::RawToIndex(double dRaw)
{
    // Only index results are clamped to the index range; raw and mass results pass through
    // unchanged. Without a strategy or on an exception the result is 0.
    return Forward("CCalibrator::RawToIndex(): uninitialized implementation", 0, 0,
                   [&](CCalibratorImp& imp) { return ClampIndex(imp.RawToIndex(dRaw)); });
}

double CCalibrator::RawToDIndex(double dRaw)
{
    return Forward("CCalibrator::RawToDIndex(): uninitialized implementation", 0.0, 0.0,
                   [&](CCalibratorImp& imp) { return ClampDIndex(imp.RawToDIndex(dRaw)); });
}

double CCalibrator::RawToMass(double dRaw)
{
    return Forward("CCalibrator::RawToMass(): uninitialized implementation", 0.0, 0.0,
                   [&](CCalibratorImp& imp) { return imp.RawToMass(dRaw); });
}

double CCalibrator::MassToRaw(double dMass)
{
    return Forward("CCalibrator::MassToRaw(): uninitialized implementation", 0.0, 0.0,
                   [&](CCalibratorImp& imp) { return imp.MassToRaw(dMass); });
}

double CCalibrator::IndexToRaw(int nIndex)
{
    return Forward("CCalibrator::IndexToRaw(): uninitialized implementation", 0.0, 0.0,
                   [&](CCalibratorImp& imp) { return imp.IndexToRaw(nIndex); });
}

double CCalibrator::DIndexToRaw(double dIndex)
{
    return Forward("CCalibrator::DIndexToRaw(): uninitialized implementation", 0.0, 0.0,
                   [&](CCalibratorImp& imp) { return imp.DIndexToRaw(dIndex); });
}

// Built from two guarded calls. Without a strategy each step records kCalibNotInitialised and
// traces, and the result is RawToMass's fallback 0.0.
double CCalibrator::IndexToMass(int nIndex)
{
    return RawToMass(IndexToRaw(nIndex));
}

double CCalibrator::DIndexToMass(double dIndex)
{
    return RawToMass(DIndexToRaw(dIndex));
}

// The fractional index comes from RawToDIndex, so it is clamped to the index range when one is
// set.
double CCalibrator::MassToDIndex(double dMass)
{
    return RawToDIndex(MassToRaw(dMass));
}

// ---- vector conversions

int CCalibrator::RawToIndex(const VectorDouble& vecRaw, std::vector<int>& vecIndex)
{
    // The output is resized to the input length, and each element is converted and clamped one at
    // a time; an empty input gives an empty output. The returned code comes from
    // GetCalibrationError, so an error recorded earlier and not yet cleared is returned here too.
    return Forward("CCalibrator::RawToIndex(): uninitialized implementation", kCalibNotInitialised, kCalibException,
                   [&](CCalibratorImp& imp) {
                       vecIndex.resize(vecRaw.size());
                       for (std::size_t k = 0; k < vecRaw.size(); ++k)
                           vecIndex[k] = ClampIndex(imp.RawToIndex(vecRaw[k]));
                       return GetCalibrationError();
                   });
}

int CCalibrator::RawToDIndex(const VectorDouble& vecRaw, VectorDouble& vecDIndex)
{
    return Forward("CCalibrator::RawToDIndex(): uninitialized implementation", kCalibNotInitialised, kCalibException,
                   [&](CCalibratorImp& imp) {
                       vecDIndex.resize(vecRaw.size());
                       for (std::size_t k = 0; k < vecRaw.size(); ++k)
                           vecDIndex[k] = ClampDIndex(imp.RawToDIndex(vecRaw[k]));
                       return GetCalibrationError();
                   });
}

// Sizing of vecMass is left to the strategy. Without a strategy vecMass is not touched and
// kCalibNotInitialised is returned.
int CCalibrator::RawToMass(const VectorDouble& vecRaw, VectorDouble& vecMass)
{
    return Forward("CCalibrator::RawToMass(): uninitialized implementation", kCalibNotInitialised, kCalibException,
                   [&](CCalibratorImp& imp) {
                       imp.RawToMass(vecRaw, vecMass);
                       return GetCalibrationError();
                   });
}

int CCalibrator::MassToRaw(const VectorDouble& vecMass, VectorDouble& vecRaw)
{
    return Forward("CCalibrator::MassToRaw(): uninitialized implementation", kCalibNotInitialised, kCalibException,
                   [&](CCalibratorImp& imp) {
                       imp.MassToRaw(vecMass, vecRaw);
                       return GetCalibrationError();
                   });
}

int CCalibrator::IndexToRaw(const std::vector<int>& vecIndex, VectorDouble& vecRaw)
{
    return Forward("CCalibrator::IndexToRaw(): uninitialized implementation", kCalibNotInitialised, kCalibException,
                   [&](CCalibratorImp& imp) {
                       imp.IndexToRaw(vecIndex, vecRaw);
                       return GetCalibrationError();
                   });
}

int CCalibrator::DIndexToRaw(const VectorDouble& vecDIndex, VectorDouble& vecRaw)
{
    return Forward("CCalibrator::DIndexToRaw(): uninitialized implementation", kCalibNotInitialised, kCalibException,
                   [&](CCalibratorImp& imp) {
                       imp.DIndexToRaw(vecDIndex, vecRaw);
                       return GetCalibrationError();
                   });
}

// The code from MassToRaw is dropped, but any error it records stays in m_nCalibError, and that is
// what RawToIndex reports through GetCalibrationError, so a failure in the first step is not lost.
// Without a strategy vecRaw stays empty and vecIndex is not touched.
int CCalibrator::MassToIndex(const VectorDouble& vecMass, std::vector<int>& vecIndex)
{
    VectorDouble vecRaw;
    MassToRaw(vecMass, vecRaw);
    return RawToIndex(vecRaw, vecIndex);
}

int CCalibrator::MassToDIndex(const VectorDouble& vecMass, VectorDouble& vecDIndex)
{
    VectorDouble vecRaw;
    MassToRaw(vecMass, vecRaw);
    return RawToDIndex(vecRaw, vecDIndex);
}

int CCalibrator::IndexToMass(const std::vector<int>& vecIndex, VectorDouble& vecMass)
{
    VectorDouble vecRaw;
    IndexToRaw(vecIndex, vecRaw);
    return RawToMass(vecRaw, vecMass);
}

int CCalibrator::DIndexToMass(const VectorDouble& vecDIndex, VectorDouble& vecMass)
{
    VectorDouble vecRaw;
    DIndexToRaw(vecDIndex, vecRaw);
    return RawToMass(vecRaw, vecMass);
}

int CCalibrator::IndexRangeToMass(int nFirstIndex, std::size_t nCount, VectorDouble& vecMass)
{
    // Not through Forward: uninitialised, the masses are still due (IndexToMass gives 0.0 each).
    try {
        // Rejects a range whose last index, nFirstIndex + nCount - 1, would exceed INT_MAX. The
        // subtraction runs in long long so it cannot overflow, and nCount 0 skips the test;
        // nFirstIndex INT_MAX-2 allows nCount up to 3. This test runs before the initialisation
        // check, so an oversized request reports kCalibException, untraced, even without a
        // strategy, and leaves vecMass unchanged.
        if (nCount > 0 && nCount - 1 > static_cast<std::size_t>(INT_MAX - static_cast<long long>(nFirstIndex))) {
            m_nCalibError = kCalibException;
            return m_nCalibError;
        }
        if (!IsInitialized()) {
            m_nCalibError = kCalibNotInitialised;
            TraceUninitialised("CCalibrator::IndexRangeToMass(): uninitialized implementation");
            // Fills nCount zeros, the value IndexToMass gives per index without a strategy. An
            // allocation failure here lands in the catch as kCalibException.
            vecMass.assign(nCount, 0.0);
            return m_nCalibError;
        }
        m_pImp->IndexRangeToMass(nFirstIndex, nCount, vecMass);
        return GetCalibrationError();
    } catch (...) {
        m_nCalibError = kCalibException;
        return m_nCalibError;
    }
}

// ---- apparent and precise masses

double CCalibrator::AppMassToMass(double dAppMass)
{
    // Without a strategy the error code itself is returned as a double, while an exception gives
    // 0.0. On success the local code is overwritten with the strategy's, so unlike
    // GetCalibrationError this can also clear an earlier wrapper-level error. The scalar
    // MassToAppMass, PreciseMassToMass and MassToPreciseMass behave the same.
    return Forward("CCalibrator::AppMassToMass: uninitialized implementation",
                   static_cast<double>(kCalibNotInitialised), 0.0, [&](CCalibratorImp& imp) {
                       const double dMass = imp.AppMassToMass(dAppMass);
                       m_nCalibError = imp.GetCalibrationError();
                       return dMass;
                   });
}

// These two AppMassToMass forms and the matching MassToAppMass forms return the strategy's own
// code rather than GetCalibrationError, so an earlier local error is not reported through them.
int CCalibrator::AppMassToMass(VectorDouble& vecMass)
{
    return Forward("CCalibrator::AppMassToMass: uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) { return imp.AppMassToMass(vecMass); });
}

int CCalibrator::AppMassToMass(const VectorDouble& vecAppMass, VectorDouble& vecMass)
{
    return Forward("CCalibrator::AppMassToMass: uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) { return imp.AppMassToMass(vecAppMass, vecMass); });
}

double CCalibrator::MassToAppMass(double dMass)
{
    return Forward("CCalibrator::MassToAppMass(): uninitialized implementation",
                   static_cast<double>(kCalibNotInitialised), 0.0, [&](CCalibratorImp& imp) {
                       const double dAppMass = imp.MassToAppMass(dMass);
                       m_nCalibError = imp.GetCalibrationError();
                       return dAppMass;
                   });
}

int CCalibrator::MassToAppMass(VectorDouble& vecMass)
{
    return Forward("CCalibrator::MassToAppMass(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) { return imp.MassToAppMass(vecMass); });
}

int CCalibrator::MassToAppMass(const VectorDouble& vecMass, VectorDouble& vecAppMass)
{
    return Forward("CCalibrator::MassToAppMass(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) { return imp.MassToAppMass(vecMass, vecAppMass); });
}

double CCalibrator::PreciseMassToMass(double dPreciseMass)
{
    return Forward("CCalibrator::PreciseMassToMass: uninitialized implementation",
                   static_cast<double>(kCalibNotInitialised), 0.0, [&](CCalibratorImp& imp) {
                       const double dMass = imp.PreciseMassToMass(dPreciseMass);
                       m_nCalibError = imp.GetCalibrationError();
                       return dMass;
                   });
}

int CCalibrator::PreciseMassToMass(const VectorDouble& vecPreciseMass, VectorDouble& vecMass)
{
    return Forward("CCalibrator::PreciseMassToMass: uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) {
                       imp.PreciseMassToMass(vecPreciseMass, vecMass);
                       return GetCalibrationError();
                   });
}

double CCalibrator::MassToPreciseMass(double dMass)
{
    return Forward("CCalibrator::MassToPreciseMass(): uninitialized implementation",
                   static_cast<double>(kCalibNotInitialised), 0.0, [&](CCalibratorImp& imp) {
                       const double dPreciseMass = imp.MassToPreciseMass(dMass);
                       m_nCalibError = imp.GetCalibrationError();
                       return dPreciseMass;
                   });
}

int CCalibrator::MassToPreciseMass(const VectorDouble& vecMass, VectorDouble& vecPreciseMass)
{
    return Forward("CCalibrator::MassToPreciseMass(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) {
                       imp.MassToPreciseMass(vecMass, vecPreciseMass);
                       return GetCalibrationError();
                   });
}

// ---- index offset and errors in ppm

int CCalibrator::SetIndexOffset(int nOffset)
{
    return Forward("CCalibrator::SetIndexOffset: uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp& imp) {
                       imp.SetIndexOffset(nOffset);
                       return kCalibOk;
                   });
}

int CCalibrator::GetIndexOffset()
{
    return Forward("CCalibrator::GetIndexOffset(): uninitialized implementation", 0, 0,
                   [](CCalibratorImp& imp) { return imp.GetIndexOffset(); });
}

// Without a strategy the result is kPPMUndefined; on an exception it is 0.0.
double CCalibrator::CalcErrorInPPM(double dRaw, double dRefMass)
{
    return Forward("CCalibrator::CalcErrorInPPM(): uninitialized implementation", kPPMUndefined, 0.0,
                   [&](CCalibratorImp& imp) { return imp.CalcErrorInPPM(dRaw, dRefMass); });
}

double CCalibrator::CalcErrorInPPM(int nIndex, double dRefMass)
{
    return Forward("CCalibrator::CalcErrorInPPM(): uninitialized implementation", kPPMUndefined, 0.0,
                   [&](CCalibratorImp& imp) { return imp.CalcErrorInPPM(nIndex, dRefMass); });
}

int CCalibrator::CalcErrorInPPM(const VectorDouble& vecRaw, const VectorDouble& vecRefMass, VectorDouble& vecPPM)
{
    return Forward("CCalibrator::CalcErrorInPPM(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException,
                   [&](CCalibratorImp& imp) { return imp.CalcErrorInPPM(vecRaw, vecRefMass, vecPPM); });
}

int CCalibrator::CalcErrorInPPM(const std::vector<int>& vecIndex, const VectorDouble& vecRefMass,
                                VectorDouble& vecPPM)
{
    return Forward("CCalibrator::CalcErrorInPPM(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException,
                   [&](CCalibratorImp& imp) { return imp.CalcErrorInPPM(vecIndex, vecRefMass, vecPPM); });
}

// ---- recalibration

int CCalibrator::RecalibrateMass(double& dMass)
{
    // The strategy argument goes unused: Forward serves only as the initialisation check and
    // exception guard, and the work runs through the public wrappers. The mass becomes raw with
    // the constants in force after one switch and becomes a mass again after the second. The
    // second switch has to undo the first for the result to use the constants that were current on
    // entry.
    return Forward("CCalibrator::RecalibrateMass(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp&) {
                       // Each nested wrapper is noexcept and catches its own failures, so the
                       // second switch always runs and the constants are never left switched; a
                       // failure shows only in the returned code.
                       SwitchCalibConstants();
                       const double dRaw = MassToRaw(dMass);
                       SwitchCalibConstants();
                       dMass = RawToMass(dRaw);
                       return GetCalibrationError();
                   });
}

// Same paired switching as RecalibrateMass, with one whole-vector conversion in each direction.
int CCalibrator::RecalibrateMasses(VectorDouble& vecMass)
{
    return Forward("CCalibrator::RecalibrateMasses(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp&) {
                       VectorDouble vecRaw;
                       SwitchCalibConstants();
                       MassToRaw(vecMass, vecRaw);
                       SwitchCalibConstants();
                       RawToMass(vecRaw, vecMass);
                       return GetCalibrationError();
                   });
}

// dMass is recalibrated first. The width is then measured in data points around the old mass under
// the switched constants and laid back around the new mass under the current ones. If
// MassWidthToIndex leaves its -1 marker, dMassWidth is returned unchanged.
int CCalibrator::RecalibrateMassWidth(double& dMass, double& dMassWidth)
{
    return Forward("CCalibrator::RecalibrateMassWidth(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp&) {
                       const double dOldMass = dMass;
                       RecalibrateMass(dMass);
                       double dIndexWidth = -1.0;
                       SwitchCalibConstants();
                       MassWidthToIndex(dOldMass, dMassWidth, dIndexWidth);
                       SwitchCalibConstants();
                       if (dIndexWidth < 0.0)
                           return GetCalibrationError();
                       // The window is centred on the new fractional index but may not start below
                       // index 0; when it would, it slides rather than shrinks. Example: new index
                       // 100.3 with width 4 spans 98.3..102.3, while new index 1.0 with width 4
                       // spans 0..4 instead of -1..3.
                       double dLow = MassToDIndex(dMass) - 0.5 * dIndexWidth;
                       if (dLow < 0.0)
                           dLow = 0.0;
                       // fabs keeps the width non-negative whichever way mass runs with index.
                       dMassWidth = std::fabs(DIndexToMass(dLow + dIndexWidth) - DIndexToMass(dLow));
                       return GetCalibrationError();
                   });
}

// A length mismatch returns kCalibLengthMismatch before any initialisation check or trace, and
// leaves m_nCalibError unchanged.
int CCalibrator::RecalibrateMassWidths(VectorDouble& vecMass, VectorDouble& vecMassWidth)
{
    if (vecMass.size() != vecMassWidth.size())
        return kCalibLengthMismatch;
    return Forward("CCalibrator::RecalibrateMassWidths(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp&) {
                       int nResult = kCalibOk;
                       // Only the last element's code is returned. Because the recorded error is
                       // not cleared between elements, an earlier failure is also what later
                       // elements report. Empty vectors give kCalibOk.
                       for (std::size_t k = 0; k < vecMass.size(); ++k)
                           nResult = RecalibrateMassWidth(vecMass[k], vecMassWidth[k]);
                       return nResult;
                   });
}

// ---- mass widths in data points

double CCalibrator::MeasureIndexWidth(double dLowMass, double dHighMass)
{
    // The order of the two masses does not matter. MassToDIndex clamps to the index range, so a
    // window reaching past a set bound measures short; the bounded path of MassWidthToIndex moves
    // such windows back inside the range before measuring.
    return std::fabs(MassToDIndex(dHighMass) - MassToDIndex(dLowMass));
}

int CCalibrator::MassWidthToIndex(double dMass, double dMassWidth, double& dIndexWidth)
{
    // Preset so that a missing strategy or an exception leaves -1, the marker RecalibrateMassWidth
    // tests for.
    dIndexWidth = -1.0;
    return Forward("CCalibrator::MassWidthToIndex(): uninitialized implementation", kCalibNotInitialised,
                   kCalibException, [&](CCalibratorImp&) {
                       const double dHalf = 0.5 * dMassWidth;
                       if (!m_bRangeSet) {
                           // Without a set range the only anchor is the mass at index 0, and a
                           // window whose low end reaches it is re-centred there. dMass is the
                           // by-value parameter, so lowering it on a retry does not reach the
                           // caller.
                           const double dMassAtZero = IndexToMass(0);
                           for (int nRetry = 0;; ++nRetry) {
                               double dMass1 = dMass - dHalf;
                               double dMass2 = dMass + dHalf;
                               if (dMass1 <= dMassAtZero) {
                                   dMass1 = dMassAtZero - dHalf;
                                   dMass2 = dMassAtZero + dHalf;
                               }
                               const double dWidth = MeasureIndexWidth(dMass1, dMass2);
                               CalibTrace(kTraceInfo,
                                          "MassWidthToIndex(0) dMass %f dMassWidth %f dMass1 %f dMass2 %f m_HVI %d "
                                          "m_LVI %d dIndexWidth %f",
                                          dMass, dMassWidth, dMass1, dMass2, m_HVI, m_LVI, dWidth);
                               const double dLowerMass = dMass * kWidthRetryMassFactor;
                               // The loop stops at a nonzero width, after 64 retries, or when
                               // scaling no longer changes the mass, as for 0.0. Otherwise the
                               // mass drops by 5 percent, for example 100 to 95 to 90.25. This
                               // path can return a width of 0, unlike the bounded one.
                               if (dWidth != 0.0 || nRetry >= kMaxWidthRetries || dLowerMass == dMass) {
                                   dIndexWidth = dWidth;
                                   break;
                               }
                               CalibTrace(kTraceInfo,
                                          "MassWidthToIndex(5) recursion for dMass %f, dMassWidth %f dIndex1 %f "
                                          "dIndex2 %f IndexToMass(0) %f",
                                          dMass, dMassWidth, MassToDIndex(dMass1), MassToDIndex(dMass2), dMassAtZero);
                               dMass = dLowerMass;
                           }
                           return GetCalibrationError();
                       }

                       double dLowMass = IndexToMass(m_LVI);
                       double dHighMass = IndexToMass(m_HVI);
                       // Swapped so that dLowMass is the smaller bound when mass falls as index
                       // rises.
                       if (dLowMass > dHighMass)
                           std::swap(dLowMass, dHighMass);
                       double dMass1 = dMass - dHalf;
                       double dMass2 = dMass + dHalf;
                       int nBranch = 1;
                       double dWidth = 0.0;
                       // Branch 1 measures a window that already fits within the range.
                       if (dMass1 >= dLowMass && dMass2 <= dHighMass) {
                           dWidth = MeasureIndexWidth(dMass1, dMass2);
                       } else if (dLowMass + dMassWidth > dHighMass) {
                           // Branch 2: the range in mass is narrower than the width, so the index
                           // span is scaled linearly. Example: indexes 0..101 over masses 50..60
                           // with width 20 give (101 - 0 - 1) * 20 / 10 = 200.
                           nBranch = 2;
                           // In doubles: the bounds may span the whole int range.
                           dWidth = (static_cast<double>(m_HVI) - static_cast<double>(m_LVI) - 1.0) * dMassWidth /
                                    std::fabs(dHighMass - dLowMass);
                       } else if (dMass1 < dLowMass) {
                           // Branch 3: the width fits, but the window sticks out below the range,
                           // so it is moved to start at the low bound with its full width.
                           nBranch = 3;
                           dMass1 = dLowMass;
                           dMass2 = dLowMass + dMassWidth;
                           dWidth = MeasureIndexWidth(dMass1, dMass2);
                       } else {
                           // Branch 4: the window sticks out above the range, so it is moved to
                           // end at the high bound with its full width.
                           nBranch = 4;
                           dMass1 = dHighMass - dMassWidth;
                           dMass2 = dHighMass;
                           dWidth = MeasureIndexWidth(dMass1, dMass2);
                       }
                       // A zero measurement becomes one data point, so this path never reports a
                       // zero width.
                       if (dWidth == 0.0)
                           dWidth = 1.0;
                       CalibTrace(kTraceInfo,
                                  "MassWidthToIndex(%d) dMass %f dMassWidth %f dMass1 %f dMass2 %f m_HVI %d m_LVI %d "
                                  "dIndexWidth %f",
                                  nBranch, dMass, dMassWidth, dMass1, dMass2, m_HVI, m_LVI, dWidth);
                       dIndexWidth = dWidth;
                       return GetCalibrationError();
                   });
}

} // namespace ZENIT::VNK
