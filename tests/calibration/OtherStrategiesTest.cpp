/*
 * Checks the time-of-flight, cyclotron (ICR) and linear strategies. A table of worked single
 * conversions runs as a parameterised suite: each row builds its own calibrator, applies one
 * operation through Apply, and compares both the value and the error code left behind. Round-trip
 * tests sweep each strategy over a working range at 1e-12 relative, and cyclotron tests cover the
 * four modes, root choice, uninitialised use and mode validation. The fit tests check how many
 * points each Calibrate needs, what it recovers and which inputs it refuses.
 */
#include "calibration/ICRCalibImp.h"
#include "calibration/LinearCalibImp.h"
#include "calibration/TOFCalibImp.h"

#include "CalibrationTestSupport.h"
#include "StrategyConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace ZENIT::VNK;
using namespace ZENIT::VNK::TEST;

namespace {

// One row of the worked table. The factory builds a fresh calibrator per run, so an error left by
// one row never reaches another, and eOp picks the conversion Apply performs on dInput.
struct SWorkedCase
{
    const char* szName;
    std::function<CCalibrator()> makeCalibrator;
    EOp eOp;
    double dInput;
    double dExpected;
    // The error code expected after that single conversion, kCalibOk for the rows that succeed.
    int nExpectedError;
};

// Forward and inverse rows share points, so each pair checks both directions: time 50 with mass
// 2500, and linear raw 10 with mass 25 (5 + 2 * 10). With offset 7, index 10 is raw 17, and raw
// 17.6 is index 10.6, which rounds to 11. Failing rows return 0 with their code: in quadratic mode
// the radicand 10^2 + 4 * 1000 * (-1e9) is negative, and each pole row makes a denominator zero,
// as in f + b = -3 + 3. Beside the shifted pole, mass 1000 maps to 300000, which is 1.5e8 / (1000
// - 500).
const SWorkedCase kWorkedCases[] = {
    {"TOFIndexToTime", [] { return ReadyCalibrator(TOFConstants(0.0, 0.5, 0.0, 1e12, 0.0)); }, EOp::DIndexToRaw, 100.0,
     50.0, kCalibOk},
    {"TOFTimeToMass", [] { return ReadyCalibrator(TOFConstants(0.0, 0.5, 0.0, 1e12, 0.0)); }, EOp::RawToMass, 50.0,
     2500.0, kCalibOk},
    {"TOFMassToTime", [] { return ReadyCalibrator(TOFConstants(0.0, 0.5, 0.0, 1e12, 0.0)); }, EOp::MassToRaw, 2500.0,
     50.0, kCalibOk},
    {"TOFNegativeTimeMirrors", [] { return ReadyCalibrator(TOFConstants(0.0, 0.5, 0.0, 1e12, 0.0)); }, EOp::RawToMass,
     -50.0, -2500.0, kCalibOk},
    {"TOFZeroTimebase", [] { return ReadyCalibrator(TOFConstants(0.0, 0.0, 0.0, 1e12, 0.0)); }, EOp::DIndexToRaw,
     100.0, 0.0, kCalibNotInvertible},
    {"TOFZeroC1", [] { return ReadyCalibrator(TOFConstants(0.0, 0.5, 0.0, 0.0, 0.0)); }, EOp::RawToMass, 50.0, 0.0,
     kCalibNotInvertible},
    {"TOFNoRealRoot", [] { return ReadyCalibrator(TOFConstants(0.0, 0.5, 0.0, 1e12, -1.0)); }, EOp::RawToMass, 1.0,
     0.0, kCalibNotInvertible},
    {"ICRShiftedForward", [] { return ReadyCalibrator(ICRConstants(kICRModeShifted, 0.0, 0.0, 1e6)); },
     EOp::RawToMass, 1000.0, 1000.0, kCalibOk},
    {"ICRShiftedInverse", [] { return ReadyCalibrator(ICRConstants(kICRModeShifted, 0.0, 0.0, 1e6)); },
     EOp::MassToRaw, 1000.0, 1000.0, kCalibOk},
    {"ICRNegativeRadicand", [] { return ReadyCalibrator(ICRConstants(kICRModeQuadratic, -1e9, 0.0, 10.0)); },
     EOp::RawToMass, 1000.0, 0.0, kCalibICRUndefined},
    {"ICRLockOtherBranch", [] { return ReadyCalibrator(ICRConstants(kICRModeLock, -1e9, 0.0, 10.0)); },
     EOp::RawToMass, 1000.0, 0.0, kCalibICRUndefined},
    {"ICRLockNoRealFrequency", [] { return ReadyCalibrator(ICRConstants(kICRModeLock, -1e9, 0.0, 10.0)); },
     EOp::MassToRaw, 1000.0, 0.0, kCalibNotInvertible},
    // Each equation's pole: a division by zero fails instead of giving an infinite mass or
    // frequency as a success.
    {"ICRInverseAtItsPole", [] { return ReadyCalibrator(ICRConstants(kICRModeInverse, 0.0, 3.0, 1.5e8)); },
     EOp::RawToMass, -3.0, 0.0, kCalibICRUndefined},
    {"ICRInverseUnshiftedAtZeroFrequency", [] { return ReadyCalibrator(ICRConstants(kICRModeInverse, 0.0, 0.0, 1.5e8)); },
     EOp::RawToMass, 0.0, 0.0, kCalibICRUndefined},
    {"ICRShiftedAtZeroFrequency", [] { return ReadyCalibrator(ICRConstants(kICRModeShifted, 0.0, 0.01, 1.5e8)); },
     EOp::RawToMass, 0.0, 0.0, kCalibICRUndefined},
    {"ICRShiftedInverseAtItsPole", [] { return ReadyCalibrator(ICRConstants(kICRModeShifted, 0.0, -500.0, 1.5e8)); },
     EOp::MassToRaw, 500.0, 0.0, kCalibICRUndefined},
    {"ICRShiftedInverseBesideItsPole", [] { return ReadyCalibrator(ICRConstants(kICRModeShifted, 0.0, -500.0, 1.5e8)); },
     EOp::MassToRaw, 1000.0, 300000.0, kCalibOk},
    {"ICRLockAtZeroFrequency", [] { return ReadyCalibrator(ICRConstants(kICRModeLock, 2e9, 0.02, 1.5e8)); },
     EOp::RawToMass, 0.0, 0.0, kCalibICRUndefined},
    {"ICRFrequencyScale", [] { return ReadyCalibrator(ICRConstants(kICRModeInverse, 0.0, 0.0, 1e6)); },
     EOp::DIndexToRaw, 10.0, 40025.0, kCalibOk},
    {"LinearForward", [] { return ReadyCalibrator(LinearConstants(5.0, 2.0)); }, EOp::RawToMass, 10.0, 25.0,
     kCalibOk},
    {"LinearInverse", [] { return ReadyCalibrator(LinearConstants(5.0, 2.0)); }, EOp::MassToRaw, 25.0, 10.0,
     kCalibOk},
    {"LinearFallingForward", [] { return ReadyCalibrator(LinearConstants(5.0, -2.0)); }, EOp::RawToMass, 10.0, -15.0,
     kCalibOk},
    {"LinearFallingNotInverted", [] { return ReadyCalibrator(LinearConstants(5.0, -2.0)); }, EOp::MassToRaw, 25.0,
     0.0, kCalibNotInvertible},
    {"LinearIndexWithOffset", [] { return ReadyCalibrator(LinearConstants(5.0, 2.0), 7); }, EOp::IndexToRaw, 10.0,
     17.0, kCalibOk},
    {"LinearIndexRounds", [] { return ReadyCalibrator(LinearConstants(5.0, 2.0), 7); }, EOp::RawToIndex, 17.6, 11.0,
     kCalibOk},
};

// An empty fixture; each row of kWorkedCases arrives through GetParam.
class WorkedStrategyExample : public ::testing::TestWithParam<SWorkedCase>
{
};

} // namespace

TEST_P(WorkedStrategyExample, MatchesWorkedValue)
{
    const SWorkedCase& c = GetParam();
    CCalibrator cal = c.makeCalibrator();
    // The tolerance is 1e-12 relative but never below 1e-12 absolute, so rows expecting 0 still
    // compare sensibly.
    EXPECT_NEAR(Apply(cal, c.eOp, c.dInput), c.dExpected, 1e-12 * std::fmax(1.0, std::fabs(c.dExpected)));
    EXPECT_EQ(cal.GetCalibrationError(), c.nExpectedError);
}

// Each instance is named from szName, so these names must stay unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Strategies, WorkedStrategyExample, ::testing::ValuesIn(kWorkedCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// ---- round trips

TEST(StrategyRoundTrip, TimeOfFlightOverItsMassRange)
{
    // Three values of the quadratic time term (zero, positive and negative), each swept over
    // masses from 50 to under 6000 in 7% steps.
    for (double dC2 : {0.0, 0.004, -0.002}) {
        SCOPED_TRACE(dC2);
        CCalibrator cal = ReadyCalibrator(RealisticTOF(dC2));
        for (double dMass = 50.0; dMass < 6000.0; dMass *= 1.07) {
            const double dTime = cal.MassToRaw(dMass);
            ASSERT_NEAR(cal.RawToMass(dTime), dMass, 1e-12 * dMass);
            // The second trip starts from the time side, so both compositions are checked.
            ASSERT_NEAR(cal.MassToRaw(cal.RawToMass(dTime)), dTime, 1e-12 * dTime);
        }
        EXPECT_EQ(cal.GetCalibrationError(), kCalibOk);
    }
}

TEST(StrategyRoundTrip, CyclotronInEveryMode)
{
    // The last two rows differ only in the root flag.
    const CICRCalibrationConstants constants[] = {
        ICRConstants(kICRModeInverse, 0.0, 3.0, 1.5e8),
        ICRConstants(kICRModeQuadratic, 2e7, 1.0, 1.5e8),
        ICRConstants(kICRModeShifted, 0.0, 0.01, 1.5e8),
        ICRConstants(kICRModeLock, 2e9, 0.02, 1.5e8),
        ICRConstants(kICRModeQuadratic, 0.0, 1.0, 1.5e8), // no quadratic term
        ICRConstants(kICRModeQuadratic, 0.0, 1.0, 1.5e8, false),
    };
    for (const auto& cc : constants) {
        SCOPED_TRACE(cc.m_nCalibMode);
        CCalibrator cal = ReadyCalibrator(cc);
        for (double dMass = 100.0; dMass < 3000.0; dMass *= 1.05) {
            const double dFrequency = cal.MassToRaw(dMass);
            ASSERT_NEAR(cal.RawToMass(dFrequency), dMass, 1e-12 * dMass);
            ASSERT_NEAR(cal.MassToRaw(cal.RawToMass(dFrequency)), dFrequency, 1e-12 * dFrequency);
        }
        EXPECT_EQ(cal.GetCalibrationError(), kCalibOk);
    }
}

TEST(StrategyRoundTrip, LinearOverIndexRange)
{
    CCalibrator cal = ReadyCalibrator(LinearConstants(-3.25, 0.05), 11);
    // Every 97th index below 100000, with offset 11; each mass must map back to the same
    // fractional index within 1e-9.
    for (int nIndex = 0; nIndex < 100000; nIndex += 97) {
        const double dMass = cal.IndexToMass(nIndex);
        ASSERT_NEAR(cal.MassToDIndex(dMass), nIndex, 1e-9);
    }
}

// ---- cyclotron specifics

TEST(CyclotronStrategy, ZeroOrNegativeMassHasNoFrequencyInAnyMode)
{
    // In each mode, masses 0 and -5 give 0 with kCalibICRUndefined; the clear between them makes
    // the second check independent.
    for (int nMode : {kICRModeInverse, kICRModeQuadratic, kICRModeShifted, kICRModeLock}) {
        SCOPED_TRACE(nMode);
        CCalibrator cal = ReadyCalibrator(ICRConstants(nMode, 2e7, 1.0, 1.5e8));
        EXPECT_EQ(cal.MassToRaw(0.0), 0.0);
        EXPECT_EQ(cal.GetCalibrationError(), kCalibICRUndefined);
        cal.ClearCalibrationError();
        EXPECT_EQ(cal.MassToRaw(-5.0), 0.0);
        EXPECT_EQ(cal.GetCalibrationError(), kCalibICRUndefined);
    }
}

TEST(CyclotronStrategy, RootFlagChoosesBetweenTheTwoMassesOfAFrequency)
{
    // (f - b) m^2 - c m - a = 0 is 2 (m - 500) (m + 2) = 0 for these constants at f = 2.
    const auto positive = ICRConstants(kICRModeQuadratic, 2000.0, 0.0, 996.0, true);
    const auto negative = ICRConstants(kICRModeQuadratic, 2000.0, 0.0, 996.0, false);
    CCalibrator calPositive = ReadyCalibrator(positive);
    CCalibrator calNegative = ReadyCalibrator(negative);
    // The roots are 500 and -2: a true flag selects the positive one and a false flag the negative
    // one.
    EXPECT_NEAR(calPositive.RawToMass(2.0), 500.0, 1e-9);
    EXPECT_NEAR(calNegative.RawToMass(2.0), -2.0, 1e-9);
}

TEST(CyclotronStrategy, UncalibratedConversionsReportNotInitialised)
{
    CICRCalibImp imp;
    imp.SetCalibrationError(kCalibOk);
    // A fresh CICRCalibImp returns 0 from RawToMass and -1 from MassToRaw, each recording
    // kCalibNotInitialised; RawToDIndex also gives 0.
    EXPECT_EQ(imp.RawToMass(1000.0), 0.0);
    EXPECT_EQ(imp.GetCalibrationError(), kCalibNotInitialised);
    imp.SetCalibrationError(kCalibOk);
    EXPECT_EQ(imp.MassToRaw(1000.0), -1.0);
    EXPECT_EQ(imp.GetCalibrationError(), kCalibNotInitialised);
    EXPECT_EQ(imp.RawToDIndex(40000.0), 0.0);
}

TEST(CyclotronStrategy, SetMainConstantsAcceptsModesZeroToThree)
{
    // -1 and 4 sit just outside 0 to 3. A rejected mode keeps the constants installed before it
    // and records kCalibInvalidMode.
    for (int nMode : {-1, 0, 3, 4}) {
        SCOPED_TRACE(nMode);
        CICRCalibImp imp;
        imp.SetCalibConstants(ICRConstants(kICRModeInverse, 1.0, 2.0, 3.0));
        imp.SetMainCalibConstants(4.0, 5.0, 6.0, nMode);
        double dA, dB, dC;
        int nGot;
        imp.GetMainCalibConstants(dA, dB, dC, nGot);
        const bool bAccepted = nMode >= 0 && nMode <= 3;
        EXPECT_EQ(dA, bAccepted ? 4.0 : 1.0);
        EXPECT_EQ(dC, bAccepted ? 6.0 : 3.0);
        EXPECT_EQ(imp.GetCalibrationError(), bAccepted ? kCalibOk : kCalibInvalidMode);
    }
}

TEST(CyclotronStrategy, CalibrateRecoversTheConstantsOfEachMode)
{
    struct SCase
    {
        CICRCalibrationConstants truth;
        std::size_t nPoints;
    };
    // Point counts per mode: three for inverse and shifted, four for quadratic and lock.
    const SCase cases[] = {
        {ICRConstants(kICRModeInverse, 0.0, 3.0, 1.5e8), 3},
        {ICRConstants(kICRModeQuadratic, 2e7, 1.0, 1.5e8), 4},
        {ICRConstants(kICRModeShifted, 0.0, 0.01, 1.5e8), 3},
        {ICRConstants(kICRModeLock, 2e9, 0.02, 1.5e8), 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.truth.m_nCalibMode);
        CCalibrator truth = ReadyCalibrator(c.truth);
        std::vector<double> vecMass, vecFrequency;
        for (std::size_t k = 0; k < c.nPoints; ++k) {
            // Masses 200, 900, 1600 and 2300, with frequencies from the true calibrator.
            vecMass.push_back(200.0 + 700.0 * k);
            vecFrequency.push_back(truth.MassToRaw(vecMass.back()));
        }
        CCalibrator fitted(kStrategyICR);
        // One point fewer must fail, so the counts above are exact minimums for each mode.
        EXPECT_FALSE(fitted.Calibrate(std::vector<double>(vecFrequency.begin() + 1, vecFrequency.end()),
                                      std::vector<double>(vecMass.begin() + 1, vecMass.end()), c.truth.m_nCalibMode));
        ASSERT_TRUE(fitted.Calibrate(vecFrequency, vecMass, c.truth.m_nCalibMode));
        double dA, dB, dC;
        int nMode;
        fitted.GetMainCalibConstants(dA, dB, dC, nMode);
        EXPECT_EQ(nMode, c.truth.m_nCalibMode);
        // c must match to 1e-9 relative, and a and b to 1e-6 relative with an absolute floor of
        // 1e-6, since a is 0 in two cases.
        EXPECT_NEAR(dB, c.truth.b, 1e-6 * std::fmax(1.0, std::fabs(c.truth.b)));
        EXPECT_NEAR(dC, c.truth.c, 1e-9 * c.truth.c);
        EXPECT_NEAR(dA, c.truth.a, 1e-6 * std::fmax(1.0, std::fabs(c.truth.a)));
    }
}

TEST(CyclotronStrategy, CalibrateRefusesNonPositiveMasses)
{
    CICRCalibImp imp;
    // A zero mass among the points refuses the fit with kCalibICRUndefined and leaves the
    // calibrator uncalibrated.
    EXPECT_FALSE(imp.Calibrate(std::vector<double>{1e5, 2e5, 3e5}, std::vector<double>{300.0, 0.0, 100.0}));
    EXPECT_EQ(imp.GetCalibrationError(), kCalibICRUndefined);
    EXPECT_FALSE(imp.GetCalibrationStatus());
}

// ---- time-of-flight fits

TEST(TimeOfFlightStrategy, CalibrateFitsTimeAgainstRootOfMass)
{
    CTOFCalibImp truth;
    truth.SetCalibConstants(RealisticTOF(0.004));
    // Masses 400 to 2500 are the squares of 20 to 50, with times from a calibrator whose quadratic
    // term is 0.004.
    const std::vector<double> vecMass{400.0, 900.0, 1600.0, 2500.0};
    std::vector<double> vecTime;
    for (double dMass : vecMass)
        vecTime.push_back(truth.MassToRaw(dMass));

    CTOFCalibImp parabola;
    // Mode 2 makes Calibrate fit the quadratic term too, recovering c0 120, c1 1e6 and c2 0.004;
    // the default fit below leaves c2 at 0.
    parabola.SetMainCalibConstants(0.0, 1.0, 0.0, 2);
    ASSERT_TRUE(parabola.Calibrate(vecTime, vecMass));
    EXPECT_NEAR(parabola.GetConstants().c0, 120.0, 1e-6);
    EXPECT_NEAR(parabola.GetConstants().c1, 1e6, 1e-3);
    EXPECT_NEAR(parabola.GetConstants().c2, 0.004, 1e-9);

    CTOFCalibImp twoPoints;
    // The roots of 400 and 1600 are 20 and 40, and the times differ by 20000 over those 20 units;
    // extrapolating back to root 0 gives 20120 - 20000 = 120.
    ASSERT_TRUE(twoPoints.Calibrate(std::vector<double>{20120.0, 40120.0}, std::vector<double>{400.0, 1600.0}));
    EXPECT_NEAR(twoPoints.GetConstants().c0, 120.0, 1e-9);
    EXPECT_NEAR(twoPoints.GetConstants().c1, 1e6, 1e-6);
    EXPECT_EQ(twoPoints.GetConstants().c2, 0.0);
}

TEST(TimeOfFlightStrategy, OnePointKeepsTheTimeOffset)
{
    CTOFCalibImp imp;
    imp.SetCalibConstants(TOFConstants(0.0, 1.0, 120.0, 1.0, 0.0));
    // One point keeps c0 at 120 and refits c1 so that 30120, which is 30000 after the offset, maps
    // to mass 900.
    ASSERT_TRUE(imp.Calibrate(std::vector<double>{30120.0}, std::vector<double>{900.0}));
    EXPECT_EQ(imp.GetConstants().c0, 120.0);
    EXPECT_NEAR(imp.GetConstants().c1, 1e6, 1e-6);
    EXPECT_NEAR(imp.RawToMass(30120.0), 900.0, 1e-9);
}

TEST(TimeOfFlightStrategy, RefusedFits)
{
    CTOFCalibImp imp;
    EXPECT_FALSE(imp.Calibrate(std::vector<double>{1.0, 2.0}, std::vector<double>{-1.0, 4.0}));
    EXPECT_EQ(imp.GetCalibrationError(), kCalibNotInitialised);
    EXPECT_FALSE(imp.Calibrate(std::vector<double>{1.0, 2.0}, std::vector<double>{4.0}));
    EXPECT_EQ(imp.GetCalibrationError(), kCalibLengthMismatch);
    // After the reset to kCalibOk, the empty and flat refusals below leave that code unchanged,
    // unlike the negative-mass and length failures above.
    imp.SetCalibrationError(kCalibOk);
    EXPECT_FALSE(imp.Calibrate(std::vector<double>{}, std::vector<double>{}));
    EXPECT_FALSE(imp.Calibrate(std::vector<double>{1.0, 2.0}, std::vector<double>{4.0, 4.0})); // no slope
    EXPECT_FALSE(imp.GetCalibrationStatus());
    EXPECT_EQ(imp.GetCalibrationError(), kCalibOk);
}

// ---- linear fits

TEST(LinearStrategy, CalibrateFromOneTwoAndMorePoints)
{
    CLinearCalibImp one;
    one.SetCalibConstants(LinearConstants(5.0, 1.0));
    // One point keeps c0 at 5 and sets the slope to (25 - 5) / 10 = 2.
    ASSERT_TRUE(one.Calibrate(std::vector<double>{10.0}, std::vector<double>{25.0}));
    EXPECT_EQ(one.GetConstants().c0, 5.0);
    EXPECT_EQ(one.RawToMass(10.0), 25.0); // the line passes through the point

    CLinearCalibImp two;
    // Two points give the slope (45 - 25) / (20 - 10) = 2 and the intercept 25 - 2 * 10 = 5
    // exactly.
    ASSERT_TRUE(two.Calibrate(std::vector<double>{10.0, 20.0}, std::vector<double>{25.0, 45.0}));
    EXPECT_EQ(two.GetConstants().c0, 5.0);
    EXPECT_EQ(two.GetConstants().c1, 2.0);

    CLinearCalibImp many;
    ASSERT_TRUE(many.Calibrate(std::vector<double>{0.0, 0.0, 10.0, 10.0}, std::vector<double>{4.0, 6.0, 24.0, 26.0}));
    EXPECT_NEAR(many.GetConstants().c0, 5.0, 1e-12);
    EXPECT_NEAR(many.GetConstants().c1, 2.0, 1e-12);
}

TEST(LinearStrategy, RefusedFits)
{
    CLinearCalibImp imp;
    // One point at raw 0 cannot fix a slope, giving kCalibNotInvertible; mismatched lengths and
    // two equal raws are also refused.
    EXPECT_FALSE(imp.Calibrate(std::vector<double>{0.0}, std::vector<double>{25.0}));
    EXPECT_EQ(imp.GetCalibrationError(), kCalibNotInvertible);
    EXPECT_FALSE(imp.Calibrate(std::vector<double>{1.0}, std::vector<double>{}));
    EXPECT_EQ(imp.GetCalibrationError(), kCalibLengthMismatch);
    EXPECT_FALSE(imp.Calibrate(std::vector<double>{3.0, 3.0}, std::vector<double>{1.0, 2.0}));
    EXPECT_FALSE(imp.GetCalibrationStatus());
}

TEST(LinearStrategy, AnyModeIsAcceptedAndTheThirdCoefficientIgnored)
{
    CLinearCalibImp imp;
    // Any mode is returned as given and stored, and the third coefficient reads back as 0.
    EXPECT_EQ(imp.SetMainCalibConstants(1.0, 2.0, 3.0, 42), 42);
    double dC0, dC1, dC2;
    int nMode;
    imp.GetMainCalibConstants(dC0, dC1, dC2, nMode);
    EXPECT_EQ(dC0, 1.0);
    EXPECT_EQ(dC1, 2.0);
    EXPECT_EQ(dC2, 0.0);
    EXPECT_EQ(nMode, 42);
    EXPECT_EQ(imp.GetCalibrationError(), kCalibNotInitialised); // not an installation
}
