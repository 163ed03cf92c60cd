#include "calibration/Calibrator.h"

#include "CalibrationTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

using namespace ZENIT::VNK;
using namespace ZENIT::VNK::TEST;

namespace {

// The reader's constants: mass = raw, raw = (1000 + index) / 20.
CCorvaneCalibrationConstants ReaderConstants()
{
    return CorvaneConstants(0.0, 1.0, 0.0, 1000.0, 20.0);
}

} // namespace

// ---- lifecycle and strategies

TEST(CalibratorLifecycle, NewCalibratorConvertsOnlyAfterConstantsAreInstalled)
{
    CCalibrator cal(kStrategyCorvane);
    EXPECT_FALSE(cal.IsInitialized());
    EXPECT_EQ(cal.RawToMass(100.0), 0.0);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInitialised);

    EXPECT_EQ(cal.SetCalibConstants(CorvaneConstants(1.0, 2.0, 0.0)), kCalibOk);
    EXPECT_TRUE(cal.IsInitialized());
    EXPECT_EQ(cal.RawToMass(100.0), 201.0);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibOk);
    EXPECT_TRUE(cal.GetCalibrationStatus());
}

TEST(CalibratorLifecycle, WithoutStrategyEveryOperationGivesItsNeutralResult)
{
    for (int nID : {ID_UNDEF, 9, 0, -3}) {
        SCOPED_TRACE(nID);
        CCalibrator cal(nID);
        EXPECT_EQ(cal.GetStrategyID(), nID);
        EXPECT_EQ(cal.GetStrategy(), nullptr);
        EXPECT_FALSE(cal.IsInitialized());
        EXPECT_EQ(cal.RawToMass(1.0), 0.0);
        EXPECT_EQ(cal.MassToRaw(1.0), 0.0);
        EXPECT_EQ(cal.IndexToRaw(1), 0.0);
        EXPECT_EQ(cal.DIndexToRaw(1.0), 0.0);
        EXPECT_EQ(cal.RawToIndex(1.0), 0);
        EXPECT_EQ(cal.RawToDIndex(1.0), 0.0);
        EXPECT_EQ(cal.AppMassToMass(123.4), 100.0);
        EXPECT_EQ(cal.MassToAppMass(123.4), 100.0);
        EXPECT_EQ(cal.PreciseMassToMass(123.4), 100.0);
        EXPECT_EQ(cal.MassToPreciseMass(123.4), 100.0);
        EXPECT_EQ(cal.CalcErrorInPPM(1.0, 500.0), CCalibrator::kPPMUndefined);
        EXPECT_EQ(cal.CalcErrorInPPM(1, 500.0), std::ldexp(1.0, 1023));
        EXPECT_FALSE(cal.GetCalibrationStatus());
        EXPECT_EQ(cal.GetIndexOffset(), 0);
        std::vector<double> vecOut{7.0};
        EXPECT_EQ(cal.RawToMass(std::vector<double>{1.0, 2.0}, vecOut), kCalibNotInitialised);
        EXPECT_EQ(vecOut, std::vector<double>{7.0});
        // Resetting operations find no strategy either.
        EXPECT_EQ(cal.SetCalibConstants(ReaderConstants()), kCalibNotInitialised);
        EXPECT_EQ(cal.ClearCalibrationError(), kCalibNotInitialised);
        EXPECT_FALSE(cal.Calibrate(std::vector<double>{1.0, 2.0}, std::vector<double>{10.0, 20.0}));
        EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInitialised);
    }
}

TEST(CalibratorLifecycle, InvalidStrategyOnReadyCalibratorDropsItAndKeepsTheOldID)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    ASSERT_TRUE(cal.IsInitialized());
    cal.SetStrategy(8);
    EXPECT_EQ(cal.GetStrategyID(), kStrategyCorvane);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInitialised);
    EXPECT_EQ(cal.GetStrategy(), nullptr);
    EXPECT_EQ(cal.IndexToRaw(10), 0.0);
}

TEST(CalibratorLifecycle, ValidStrategyReplacesConstantsButNotTheErrorCode)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    cal.SetStrategy(kStrategyCorvane);
    // The front still reports ready, but the new strategy has no constants.
    EXPECT_EQ(cal.GetStrategyID(), kStrategyCorvane);
    EXPECT_EQ(cal.RawToMass(50.0), 0.0);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInitialised);
}

TEST(CalibratorLifecycle, CopiesAreIndependentAndCarryRangeAndConstants)
{
    CCalibrator original = ReadyCorvane(ReaderConstants(), 5);
    original.SetIndexRange(10, 20);
    CCalibrator copy(original);
    CCalibrator assigned(ID_UNDEF);
    assigned = original;
    original.SetCalibConstants(CorvaneConstants(0.0, 2.0, 0.0, 1000.0, 20.0));
    original.SetIndexRange(-1, -1);
    original.SetIndexOffset(0);

    for (CCalibrator* pCal : {&copy, &assigned}) {
        EXPECT_EQ(pCal->GetStrategyID(), kStrategyCorvane);
        EXPECT_EQ(pCal->GetIndexOffset(), 5);
        EXPECT_EQ(pCal->IndexToMass(0), 50.25);
        EXPECT_EQ(pCal->RawToIndex(60.0), 20); // still clamped
    }
    EXPECT_EQ(original.IndexToMass(0), 100.0);

    CCalibrator& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.IndexToMass(0), 50.25);

    CCalibrator empty(ID_UNDEF);
    CCalibrator emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetStrategy(), nullptr);
    EXPECT_EQ(emptyCopy.GetStrategyID(), ID_UNDEF);
}

TEST(CalibratorLifecycle, GetStrategyHandsOutAnIndependentCopy)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    std::unique_ptr<CCalibratorImp> pImp = cal.GetStrategy();
    ASSERT_NE(pImp, nullptr);
    EXPECT_EQ(pImp->IndexToRaw(10), 50.5);
    pImp->SetIndexOffset(100);
    EXPECT_EQ(cal.IndexToRaw(10), 50.5);
}

// ---- failures are codes, never exceptions

TEST(CalibratorFailures, ConstantsOfAnotherClassAreRefusedWithCode101)
{
    CCalibrator cal(kStrategyCorvane);
    CCalibrationConstants base;
    EXPECT_EQ(cal.SetCalibConstants(base), kCalibException);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibException);
    EXPECT_FALSE(cal.GetCalibrationStatus()); // nothing was installed

    CCalibrator ready = ReadyCorvane(ReaderConstants());
    EXPECT_EQ(ready.GetCalibConstants(base), kCalibException);
    EXPECT_EQ(ready.GetCalibrationError(), kCalibException);
    // Conversions go on with the installed constants; clearing brings the code back.
    EXPECT_EQ(ready.IndexToRaw(10), 50.5);
    EXPECT_EQ(ready.ClearCalibrationError(), kCalibOk);
    EXPECT_EQ(ready.GetCalibrationError(), kCalibOk);
}

TEST(CalibratorFailures, StrategyErrorCodesReachTheFrontUntilCleared)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(1.0, 0.0, 0.5));
    EXPECT_EQ(cal.RawToMass(3.0), -1.0);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInvertible);
    // Conversions still run while the code is not 100.
    EXPECT_EQ(cal.RawToMass(3.0), -1.0);
    EXPECT_EQ(cal.SetMainCalibConstants(1.0, 2.0, 0.0, 7), 7);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInvertible); // the front keeps the first code
    cal.ClearCalibrationError();
    EXPECT_EQ(cal.SetMainCalibConstants(1.0, 2.0, 0.0, 7), 7);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibInvalidMode);
}

// ---- index range clamp

TEST(CalibratorIndexRange, ClampsIndicesOfBothKindsAndCanBeRemoved)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    const double dRawOf25 = cal.IndexToRaw(25);
    const double dRawOf3 = cal.IndexToRaw(3);
    cal.SetIndexRange(10, 20);
    EXPECT_EQ(cal.RawToIndex(dRawOf25), 20);
    EXPECT_EQ(cal.RawToIndex(dRawOf3), 10);
    EXPECT_EQ(cal.RawToDIndex(dRawOf25), 20.0);
    EXPECT_EQ(cal.RawToDIndex(dRawOf3), 10.0);
    EXPECT_EQ(cal.RawToDIndex(cal.DIndexToRaw(12.5)), 12.5);
    std::vector<int> vecIndex;
    EXPECT_EQ(cal.RawToIndex(std::vector<double>{dRawOf3, cal.IndexToRaw(15), dRawOf25}, vecIndex), kCalibOk);
    EXPECT_EQ(vecIndex, (std::vector<int>{10, 15, 20}));
    std::vector<double> vecDIndex;
    cal.MassToDIndex(std::vector<double>{cal.IndexToMass(3), cal.IndexToMass(25)}, vecDIndex);
    EXPECT_EQ(vecDIndex, (std::vector<double>{10.0, 20.0}));

    cal.SetIndexRange(-1, -1);
    EXPECT_EQ(cal.RawToIndex(dRawOf25), 25);
    EXPECT_EQ(cal.RawToIndex(dRawOf3), 3);
}

TEST(CalibratorIndexRange, OneSidedRangesClampOnlyThatSide)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    cal.SetIndexRange(10, -1);
    EXPECT_EQ(cal.RawToIndex(cal.IndexToRaw(3)), 10);
    EXPECT_EQ(cal.RawToIndex(cal.IndexToRaw(3000)), 3000);
    cal.SetIndexRange(-5, 20);
    EXPECT_EQ(cal.RawToDIndex(cal.IndexToRaw(-30)), -30.0);
    EXPECT_EQ(cal.RawToIndex(cal.IndexToRaw(30)), 20);
    cal.SetIndexRange(-5, INT_MAX);
    EXPECT_EQ(cal.RawToIndex(cal.IndexToRaw(30)), 30);
}

// ---- composite and derived conversions

TEST(CalibratorConversions, ReaderProfileMassesAreIndexOverPointsPerUnit)
{
    constexpr int kFirstIndex = 1234;
    constexpr int kPointsPerUnit = 20;
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, kFirstIndex, kPointsPerUnit));
    std::vector<int> vecIndex;
    for (int k = 0; k <= 5000; ++k)
        vecIndex.push_back(k);
    std::vector<double> vecMass;
    ASSERT_EQ(cal.IndexToMass(vecIndex, vecMass), kCalibOk);
    ASSERT_EQ(vecMass.size(), vecIndex.size());
    for (int k = 0; k <= 5000; ++k) {
        const double dExpected = static_cast<double>(kFirstIndex + k) / kPointsPerUnit;
        ASSERT_EQ(cal.RawToMass(cal.IndexToRaw(k)), dExpected) << k;
        ASSERT_NEAR(vecMass[k], dExpected, 1e-12 * dExpected) << k;
    }
}

TEST(CalibratorConversions, LineSpectrumPositionsPassThroughUnchanged)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0));
    for (float fPosition : {0.0f, 50.25f, 1234.567f, 3999.9f})
        EXPECT_EQ(cal.RawToMass(static_cast<double>(fPosition)), static_cast<double>(fPosition));
}

TEST(CalibratorConversions, ErrorInPPMComparesCalibratedWithReferenceMass)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 20.0));
    EXPECT_NEAR(cal.CalcErrorInPPM(500.05, 500.0), 100.0, 1e-6);
    EXPECT_NEAR(cal.CalcErrorInPPM(10001, 500.0), 100.0, 1e-6); // index 10001 is raw 500.05
    std::vector<double> vecPPM{1.0, 2.0, 3.0};
    EXPECT_EQ(cal.CalcErrorInPPM(std::vector<double>{500.05, 1000.0, 7.0}, std::vector<double>{500.0, 1000.0}, vecPPM),
              kCalibOk);
    ASSERT_EQ(vecPPM.size(), 2u);
    EXPECT_NEAR(vecPPM[0], 100.0, 1e-6);
    EXPECT_EQ(vecPPM[1], 0.0);
}

TEST(CalibratorConversions, ApparentMassIsTheIdentityForTheIonTrap)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    EXPECT_EQ(cal.AppMassToMass(123.4), 123.4);
    EXPECT_EQ(cal.MassToAppMass(123.4), 123.4);
    std::vector<double> vecMass{1.0, 2.0};
    std::vector<double> vecOut;
    EXPECT_EQ(cal.AppMassToMass(vecMass, vecOut), kCalibOk);
    EXPECT_EQ(vecOut, vecMass);
}

// ---- fitting through the front

TEST(CalibratorFitting, CalibrateBringsANewCalibratorIntoUse)
{
    CCalibrator cal(kStrategyCorvane);
    EXPECT_TRUE(cal.Calibrate(std::vector<double>{100.0, 200.0}, std::vector<double>{1000.0, 2000.0}));
    EXPECT_EQ(cal.GetCalibrationError(), kCalibOk);
    EXPECT_EQ(cal.RawToMass(150.0), 1500.0);
    double dC0 = -1.0, dC1 = -1.0, dC2 = -1.0;
    int nMode = 0;
    EXPECT_EQ(cal.GetMainCalibConstants(dC0, dC1, dC2, nMode), CCalibrationConstants::kDefaultCalibMode);
    EXPECT_EQ(dC0, 0.0);
    EXPECT_EQ(dC1, 10.0);
    EXPECT_EQ(dC2, 0.0);
}

TEST(CalibratorFitting, ModeSelectsLineOrParabolaForMoreThanTwoPoints)
{
    const std::vector<double> vecRaw{100.0, 200.0, 300.0, 400.0};
    std::vector<double> vecMass;
    for (double dRaw : vecRaw)
        vecMass.push_back(5.0 + 2.0 * dRaw + 0.001 * dRaw * dRaw);

    CCalibrator parabola(kStrategyCorvane);
    ASSERT_TRUE(parabola.Calibrate(vecRaw, vecMass, 2));
    CCalibrator line(kStrategyCorvane);
    ASSERT_TRUE(line.Calibrate(vecRaw, vecMass, kCalibModeLine));

    double dC0, dC1, dC2;
    int nMode;
    EXPECT_EQ(parabola.GetMainCalibConstants(dC0, dC1, dC2, nMode), 2);
    EXPECT_NEAR(dC0, 5.0, 1e-9);
    EXPECT_NEAR(dC1, 2.0, 1e-12);
    EXPECT_NEAR(dC2, 0.001, 1e-15);
    EXPECT_EQ(line.GetMainCalibConstants(dC0, dC1, dC2, nMode), kCalibModeLine);
    EXPECT_NEAR(dC1, 2.5, 1e-12); // least-squares slope of the parabola's points
    EXPECT_EQ(dC2, 0.0);
}

TEST(CalibratorFitting, IndexFormsFitAgainstTheRawValuesOfTheIndices)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 10.0));
    ASSERT_TRUE(cal.Calibrate(std::vector<int>{1000, 2000}, std::vector<double>{1000.0, 2000.0}));
    EXPECT_EQ(cal.IndexToMass(1500), 1500.0); // raw 150 -> mass 1500
    ASSERT_TRUE(cal.CalibrateDIndex(std::vector<double>{1000.0, 3000.0}, std::vector<double>{300.0, 900.0}));
    EXPECT_NEAR(cal.DIndexToMass(2000.0), 600.0, 1e-12);
    // A failed index-form fit leaves the strategy uncalibrated.
    EXPECT_FALSE(cal.Calibrate(std::vector<int>{1000}, std::vector<double>{1000.0}));
    EXPECT_FALSE(cal.GetCalibrationStatus());
}

// ---- recalibration and widths

TEST(CalibratorRecalibration, MassesUnderSavedConstantsMoveToTheCurrentOnes)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 10.0));
    cal.SaveCalibConstants();
    cal.SetCalibConstants(CorvaneConstants(1.0, 2.0, 0.0, 0.0, 10.0));
    double dMass = 500.0; // raw 500 under the saved constants
    EXPECT_EQ(cal.RecalibrateMass(dMass), kCalibOk);
    EXPECT_EQ(dMass, 1001.0);
    std::vector<double> vecMass{100.0, 200.0};
    EXPECT_EQ(cal.RecalibrateMasses(vecMass), kCalibOk);
    EXPECT_EQ(vecMass, (std::vector<double>{201.0, 401.0}));

    double dPeak = 500.0;
    double dWidth = 1.0; // 10 points under both; twice the mass per point now
    EXPECT_EQ(cal.RecalibrateMassWidth(dPeak, dWidth), kCalibOk);
    EXPECT_EQ(dPeak, 1001.0);
    EXPECT_NEAR(dWidth, 2.0, 1e-9);

    std::vector<double> vecWidths{1.0};
    EXPECT_EQ(cal.RecalibrateMassWidths(vecMass, vecWidths), kCalibLengthMismatch);
    EXPECT_EQ(vecMass, (std::vector<double>{201.0, 401.0}));
}

TEST(CalibratorRecalibration, UninitialisedCalibratorLeavesMassesAlone)
{
    CCalibrator cal(kStrategyCorvane);
    double dMass = 500.0;
    EXPECT_EQ(cal.RecalibrateMass(dMass), kCalibNotInitialised);
    EXPECT_EQ(dMass, 500.0);
    double dWidth = 0.0;
    EXPECT_EQ(cal.MassWidthToIndex(500.0, 1.0, dWidth), kCalibNotInitialised);
    EXPECT_EQ(dWidth, -1.0);
}

TEST(CalibratorWidths, MassWidthInDataPoints)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 10.0));
    double dWidth = 0.0;
    EXPECT_EQ(cal.MassWidthToIndex(500.0, 2.0, dWidth), kCalibOk);
    EXPECT_NEAR(dWidth, 20.0, 1e-9);
    // At or below the mass of index 0 the window is centred on that mass.
    EXPECT_EQ(cal.MassWidthToIndex(-50.0, 2.0, dWidth), kCalibOk);
    EXPECT_NEAR(dWidth, 20.0, 1e-9);

    cal.SetIndexRange(1000, 2000); // masses 100 to 200
    EXPECT_EQ(cal.MassWidthToIndex(150.0, 1.0, dWidth), kCalibOk);
    EXPECT_NEAR(dWidth, 10.0, 1e-9);
    EXPECT_EQ(cal.MassWidthToIndex(100.0, 1.0, dWidth), kCalibOk); // moved to [100, 101]
    EXPECT_NEAR(dWidth, 10.0, 1e-9);
    EXPECT_EQ(cal.MassWidthToIndex(250.0, 1.0, dWidth), kCalibOk); // moved to [199, 200]
    EXPECT_NEAR(dWidth, 10.0, 1e-9);
    EXPECT_EQ(cal.MassWidthToIndex(150.0, 200.0, dWidth), kCalibOk); // wider than the range
    EXPECT_NEAR(dWidth, 999.0 * 200.0 / 100.0, 1e-9);
    EXPECT_EQ(cal.MassWidthToIndex(150.0, 0.0, dWidth), kCalibOk);
    EXPECT_EQ(dWidth, 1.0);
}

TEST(CalibratorWidths, ZeroWidthWithoutRangeEndsAfterBoundedRetries)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 10.0));
    double dWidth = -5.0;
    EXPECT_EQ(cal.MassWidthToIndex(500.0, 0.0, dWidth), kCalibOk);
    EXPECT_EQ(dWidth, 0.0);
    EXPECT_EQ(cal.MassWidthToIndex(0.0, 0.0, dWidth), kCalibOk);
    EXPECT_EQ(dWidth, 0.0);
}
