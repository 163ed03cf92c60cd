/*
 * Tests CCalibrator, which holds a calibration strategy chosen by ID together with its constants,
 * an index offset, an optional index clamp range and an error code. It converts between index, raw
 * value and mass. Without a strategy or constants, conversions return neutral values and report
 * not-initialised. Failures are returned as codes that the front keeps until cleared, not as
 * exceptions. IndexRangeToMass is checked bit for bit against the scalar IndexToRaw then RawToMass
 * composition across many constants and states. Further tests cover fitting, recalibration from
 * saved constants, and mass widths in data points.
 */
#include "calibration/Calibrator.h"

#include "CalibrationTestSupport.h"
#include "StrategyConstants.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <functional>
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
    // The strategy exists, but until SetCalibConstants runs, conversions give 0 and set
    // kCalibNotInitialised.
    CCalibrator cal(kStrategyCorvane);
    EXPECT_FALSE(cal.IsInitialized());
    EXPECT_EQ(cal.RawToMass(100.0), 0.0);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInitialised);

    EXPECT_EQ(cal.SetCalibConstants(CorvaneConstants(1.0, 2.0, 0.0)), kCalibOk);
    EXPECT_TRUE(cal.IsInitialized());
    // With c0 = 1 and c1 = 2, raw 100 gives 1 + 2 * 100 = 201.
    EXPECT_EQ(cal.RawToMass(100.0), 201.0);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibOk);
    EXPECT_TRUE(cal.GetCalibrationStatus());
}

TEST(CalibratorLifecycle, WithoutStrategyEveryOperationGivesItsNeutralResult)
{
    // These IDs name no strategy: the undefined ID, 9, 0 and a negative value.
    for (int nID : {ID_UNDEF, 9, 0, -3}) {
        SCOPED_TRACE(nID);
        CCalibrator cal(nID);
        // The ID is kept even though no strategy was made.
        EXPECT_EQ(cal.GetStrategyID(), nID);
        EXPECT_EQ(cal.GetStrategy(), nullptr);
        EXPECT_FALSE(cal.IsInitialized());
        EXPECT_EQ(cal.RawToMass(1.0), 0.0);
        EXPECT_EQ(cal.MassToRaw(1.0), 0.0);
        EXPECT_EQ(cal.IndexToRaw(1), 0.0);
        EXPECT_EQ(cal.DIndexToRaw(1.0), 0.0);
        EXPECT_EQ(cal.RawToIndex(1.0), 0);
        EXPECT_EQ(cal.RawToDIndex(1.0), 0.0);
        // Without a strategy, the four mass mappings give 100.0, not their input.
        EXPECT_EQ(cal.AppMassToMass(123.4), 100.0);
        EXPECT_EQ(cal.MassToAppMass(123.4), 100.0);
        EXPECT_EQ(cal.PreciseMassToMass(123.4), 100.0);
        EXPECT_EQ(cal.MassToPreciseMass(123.4), 100.0);
        // The double overload returns kPPMUndefined.
        EXPECT_EQ(cal.CalcErrorInPPM(1.0, 500.0), CCalibrator::kPPMUndefined);
        // The literal 1 selects the index overload, whose neutral result is 2^1023, built with
        // ldexp so it compares exactly.
        EXPECT_EQ(cal.CalcErrorInPPM(1, 500.0), std::ldexp(1.0, 1023));
        EXPECT_FALSE(cal.GetCalibrationStatus());
        EXPECT_EQ(cal.GetIndexOffset(), 0);
        std::vector<double> vecOut{7.0};
        // The vector form returns the code and leaves the output as it was, not cleared.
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
    // 8 is not a valid strategy ID. The strategy is dropped, the previous ID stays, and the error
    // becomes not-initialised.
    cal.SetStrategy(8);
    EXPECT_EQ(cal.GetStrategyID(), kStrategyCorvane);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInitialised);
    EXPECT_EQ(cal.GetStrategy(), nullptr);
    EXPECT_EQ(cal.IndexToRaw(10), 0.0);
}

TEST(CalibratorLifecycle, ValidStrategyReplacesConstantsButNotTheErrorCode)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    // Selecting the same valid ID again replaces the strategy with one that holds no constants.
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
    // Changing the original after copying must not reach the copy or the assigned calibrator.
    original.SetCalibConstants(CorvaneConstants(0.0, 2.0, 0.0, 1000.0, 20.0));
    original.SetIndexRange(-1, -1);
    original.SetIndexOffset(0);

    for (CCalibrator* pCal : {&copy, &assigned}) {
        EXPECT_EQ(pCal->GetStrategyID(), kStrategyCorvane);
        EXPECT_EQ(pCal->GetIndexOffset(), 5);
        // Offset 5 moves index 0 to raw (1000 + 5) / 20 = 50.25, and with c1 = 1 the mass equals
        // the raw value.
        EXPECT_EQ(pCal->IndexToMass(0), 50.25);
        EXPECT_EQ(pCal->RawToIndex(60.0), 20); // still clamped
    }
    // The original now has c1 = 2 and offset 0, so index 0 is raw 50 and mass 100.
    EXPECT_EQ(original.IndexToMass(0), 100.0);

    // Self-assignment must keep the constants intact.
    CCalibrator& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.IndexToMass(0), 50.25);

    CCalibrator empty(ID_UNDEF);
    // Copying a calibrator without a strategy gives another one without a strategy.
    CCalibrator emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetStrategy(), nullptr);
    EXPECT_EQ(emptyCopy.GetStrategyID(), ID_UNDEF);
}

TEST(CalibratorLifecycle, GetStrategyHandsOutAnIndependentCopy)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    std::unique_ptr<CCalibratorImp> pImp = cal.GetStrategy();
    ASSERT_NE(pImp, nullptr);
    // Index 10 is raw (1000 + 10) / 20 = 50.5.
    EXPECT_EQ(pImp->IndexToRaw(10), 50.5);
    // Changing the offset on the handed-out copy leaves the calibrator's own conversion at 50.5.
    pImp->SetIndexOffset(100);
    EXPECT_EQ(cal.IndexToRaw(10), 50.5);
}

// ---- failures are codes, never exceptions

TEST(CalibratorFailures, ConstantsOfAnotherClassAreRefusedWithCode101)
{
    CCalibrator cal(kStrategyCorvane);
    // A plain CCalibrationConstants is not the ion-trap record type, so SetCalibConstants refuses
    // it with kCalibException and installs nothing.
    CCalibrationConstants base;
    EXPECT_EQ(cal.SetCalibConstants(base), kCalibException);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibException);
    EXPECT_FALSE(cal.GetCalibrationStatus()); // nothing was installed

    CCalibrator ready = ReadyCorvane(ReaderConstants());
    // Reading the constants into the wrong type also fails and records the code on the front.
    EXPECT_EQ(ready.GetCalibConstants(base), kCalibException);
    EXPECT_EQ(ready.GetCalibrationError(), kCalibException);
    // Conversions go on with the installed constants; clearing brings the code back.
    EXPECT_EQ(ready.IndexToRaw(10), 50.5);
    EXPECT_EQ(ready.ClearCalibrationError(), kCalibOk);
    EXPECT_EQ(ready.GetCalibrationError(), kCalibOk);
}

TEST(CalibratorFailures, StrategyErrorCodesReachTheFrontUntilCleared)
{
    // With c1 = 0 and c2 = 0.5, the conversion gives -1 and records kCalibNotInvertible.
    CCalibrator cal = ReadyCorvane(CorvaneConstants(1.0, 0.0, 0.5));
    EXPECT_EQ(cal.RawToMass(3.0), -1.0);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInvertible);
    // Conversions still run while the code is not 100.
    EXPECT_EQ(cal.RawToMass(3.0), -1.0);
    // Mode 7 is rejected while the front still shows the earlier error. Only after clearing does
    // kCalibInvalidMode appear.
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
    // The raw values are taken before the range is set, so they stand for indices 25 and 3, which
    // lie outside 10 to 20.
    const double dRawOf25 = cal.IndexToRaw(25);
    const double dRawOf3 = cal.IndexToRaw(3);
    cal.SetIndexRange(10, 20);
    EXPECT_EQ(cal.RawToIndex(dRawOf25), 20);
    EXPECT_EQ(cal.RawToIndex(dRawOf3), 10);
    EXPECT_EQ(cal.RawToDIndex(dRawOf25), 20.0);
    EXPECT_EQ(cal.RawToDIndex(dRawOf3), 10.0);
    // 12.5 lies inside the range and comes back unchanged.
    EXPECT_EQ(cal.RawToDIndex(cal.DIndexToRaw(12.5)), 12.5);
    std::vector<int> vecIndex;
    EXPECT_EQ(cal.RawToIndex(std::vector<double>{dRawOf3, cal.IndexToRaw(15), dRawOf25}, vecIndex), kCalibOk);
    EXPECT_EQ(vecIndex, (std::vector<int>{10, 15, 20}));
    std::vector<double> vecDIndex;
    // Mass-to-index goes through the same clamp.
    cal.MassToDIndex(std::vector<double>{cal.IndexToMass(3), cal.IndexToMass(25)}, vecDIndex);
    EXPECT_EQ(vecDIndex, (std::vector<double>{10.0, 20.0}));

    // Passing -1 for both bounds removes the clamp.
    cal.SetIndexRange(-1, -1);
    EXPECT_EQ(cal.RawToIndex(dRawOf25), 25);
    EXPECT_EQ(cal.RawToIndex(dRawOf3), 3);
}

TEST(CalibratorIndexRange, OneSidedRangesClampOnlyThatSide)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    // -1 as the upper bound leaves that side open.
    cal.SetIndexRange(10, -1);
    EXPECT_EQ(cal.RawToIndex(cal.IndexToRaw(3)), 10);
    EXPECT_EQ(cal.RawToIndex(cal.IndexToRaw(3000)), 3000);
    // A lower bound of -5 does not raise -30 here; only the upper bound 20 clamps.
    cal.SetIndexRange(-5, 20);
    EXPECT_EQ(cal.RawToDIndex(cal.IndexToRaw(-30)), -30.0);
    EXPECT_EQ(cal.RawToIndex(cal.IndexToRaw(30)), 20);
    // INT_MAX as the upper bound leaves 30 unclamped.
    cal.SetIndexRange(-5, INT_MAX);
    EXPECT_EQ(cal.RawToIndex(cal.IndexToRaw(30)), 30);
}

// ---- composite and derived conversions

TEST(CalibratorConversions, ReaderProfileMassesAreIndexOverPointsPerUnit)
{
    constexpr int kFirstIndex = 1234;
    constexpr int kPointsPerUnit = 20;
    // With c1 = 1 the mass equals the raw value (1234 + k) / 20; for example, k = 6 gives 62.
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
        // The vector form only has to agree within a relative 1e-12, while the scalar composition
        // must match exactly.
        ASSERT_NEAR(vecMass[k], dExpected, 1e-12 * dExpected) << k;
    }
}

namespace {

// Mass = precise mass * 1.0001 inside [100, 3000]: the masses near 100 and 3000 cross the edges of
// the range where the correction is inverted.
CCorvaneCalibrationConstants PreciseConstants(double dIndexStart)
{
    // Index start 980 at 10 points per unit puts indices 0 to 399 at raw values 98 to 137.9,
    // around the low edge. Start 29750 puts them at 2975 to 3014.9, around the high edge.
    CCorvaneCalibrationConstants cc = CorvaneConstants(0.25, 1.0, 2e-6, dIndexStart, 10.0);
    cc.m_vecPreciseMassCoeffs = {0.0, 1e-4};
    cc.m_dMassRangeLow = 100.0;
    cc.m_dMassRangeHigh = 3000.0;
    cc.m_bPreciseMass = true;
    return cc;
}

// nFirstIndex and nCount give the index range passed to IndexRangeToMass.
struct SRangeCase
{
    const char* szName;
    std::function<CCalibrator()> makeCalibrator;
    int nFirstIndex;
    std::size_t nCount;
};

// The cases cover ion-trap constants of several shapes, positive and negative offsets, a clamp
// range, error and uninitialised states, no strategy, an empty range, and ranges ending at INT_MAX
// or starting at INT_MIN, plus the linear, time-of-flight, cyclotron and post-source-decay
// strategies.
const SRangeCase kRangeCases[] = {
    {"ReaderScale", [] { return ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 2000.0, 20.0)); }, 0, 5000},
    {"ReaderScaleSevenPointsPerUnit", [] { return ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 3001.0, 7.0)); }, 0,
     3000},
    {"LinearWithOffsetTerm", [] { return ReadyCorvane(CorvaneConstants(-0.731, 1.0007, 0.0, 150.0, 3.0)); }, 0, 4000},
    {"Quadratic", [] { return ReadyCorvane(CorvaneConstants(1.5, 0.37, 1e-5, 123.0, 13.0)); }, -50, 4000},
    {"QuadraticFalling", [] { return ReadyCorvane(CorvaneConstants(12.0, 2.5, -3e-7, 0.5, 3.3)); }, 7, 4000},
    {"IndexOffsetSet", [] { return ReadyCorvane(CorvaneConstants(0.1, 0.999, 1e-6, 1000.0, 20.0), 7); }, 100, 4000},
    {"NegativeIndexOffset", [] { return ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 1000.0, 6.0), -1234); }, 0,
     4000},
    {"PreciseMass", [] { return ReadyCorvane(PreciseConstants(980.0)); }, 0, 400},
    {"PreciseMassAtTheTopOfItsRange", [] { return ReadyCorvane(PreciseConstants(29750.0)); }, 0, 400},
    {"IndexRangeDoesNotClamp",
     [] {
         // Most of indices 0 to 49 lie outside 10 to 20, yet the range form must give the same
         // masses as the scalar path.
         CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 2000.0, 20.0));
         cal.SetIndexRange(10, 20);
         return cal;
     },
     0, 50},
    {"ZeroSlope", [] { return ReadyCorvane(CorvaneConstants(1.0, 0.0, 0.5, 2000.0, 20.0)); }, 0, 10},
    {"ErrorClearedWithoutConstants",
     [] {
         // The error is cleared on a calibrator that never got constants, and the range form must
         // still match the scalar path.
         CCalibrator cal(kStrategyCorvane);
         cal.ClearCalibrationError();
         return cal;
     },
     0, 10},
    {"Uninitialised", [] { return CCalibrator(kStrategyCorvane); }, 0, 10},
    {"NoStrategy", [] { return CCalibrator(ID_UNDEF); }, 5, 10},
    {"NoPoints", [] { return ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 2000.0, 20.0)); }, 0, 0},
    {"EndsAtIntMax", [] { return ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 7.0)); }, INT_MAX - 3, 4},
    {"StartsAtIntMin", [] { return ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 7.0)); }, INT_MIN, 4},
    {"LinearStrategy", [] { return ReadyCalibrator(LinearConstants(5.0, 2.0), 7); }, -20, 1000},
    {"TimeOfFlightStrategy", [] { return ReadyCalibrator(RealisticTOF(1e-3)); }, 0, 1000},
    {"CyclotronStrategy", [] { return ReadyCalibrator(ICRConstants(kICRModeInverse, 0.0, 0.0, 1e6)); }, 0, 1000},
    {"PSDStrategy", [] { return ReadyCalibrator(PSDConstants({0.5, 1.0})); }, 0, 1000},
};

class CalibratorIndexRangeToMass : public ::testing::TestWithParam<SRangeCase>
{
};

} // namespace

// Whatever the constants and state, the range form gives the scalar composition's masses to the
// bit, and leaves the error code where the scalar calls leave it.
TEST_P(CalibratorIndexRangeToMass, EveryMassIsTheScalarCompositionToTheBit)
{
    const SRangeCase& c = GetParam();
    CCalibrator range = c.makeCalibrator();
    CCalibrator scalar = c.makeCalibrator();
    std::vector<double> vecMass{-7.0, -8.0}; // stale content that must go
    const int nResult = range.IndexRangeToMass(c.nFirstIndex, c.nCount, vecMass);
    ASSERT_EQ(vecMass.size(), c.nCount);
    for (std::size_t k = 0; k < c.nCount; ++k) {
        const int nIndex = c.nFirstIndex + static_cast<int>(k);
        // The scalar side uses a second calibrator made the same way, so the error code left by
        // the range call cannot influence it.
        ASSERT_EQ(vecMass[k], scalar.RawToMass(scalar.IndexToRaw(nIndex))) << "index " << nIndex;
    }
    // Both the returned code and the stored code must equal the code the scalar calls leave
    // behind.
    EXPECT_EQ(nResult, scalar.GetCalibrationError());
    EXPECT_EQ(range.GetCalibrationError(), scalar.GetCalibrationError());
}

INSTANTIATE_TEST_SUITE_P(Cases, CalibratorIndexRangeToMass, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<SRangeCase>& info) { return info.param.szName; });

TEST(CalibratorConversions, RangeMassesOfTheReaderAreCorrectlyRoundedQuotients)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 2000.0, 20.0));
    std::vector<double> vecMass;
    ASSERT_EQ(cal.IndexRangeToMass(0, 5000, vecMass), kCalibOk);
    // Index 2 is 2002 / 20, and the range form must round it to 100.1 as a division does.
    EXPECT_EQ(vecMass[2], 100.1);
    for (int k = 0; k < 5000; ++k)
        ASSERT_EQ(vecMass[k], (2000.0 + k) / 20.0) << k;
    // The vector form keeps multiplying by the reciprocal, one bit above here.
    std::vector<double> vecVector;
    ASSERT_EQ(cal.IndexToMass(std::vector<int>{0, 1, 2}, vecVector), kCalibOk);
    EXPECT_EQ(vecVector[2], 2002.0 * (1.0 / 20.0));
    EXPECT_NE(vecVector[2], 100.1);
}

TEST(CalibratorConversions, RangeMassesCarryThePreciseMassCorrection)
{
    CCalibrator cal = ReadyCorvane(PreciseConstants(980.0));
    std::vector<double> vecMass;
    ASSERT_EQ(cal.IndexRangeToMass(0, 400, vecMass), kCalibOk);
    // Index 200 is raw 118 and, uncorrected, mass 118.25 + 2e-6 * 118^2 = 118.277848.
    EXPECT_NEAR(vecMass[200], 118.277848 / 1.0001, 1e-9);
    // The exact check recomputes the uncorrected mass in the same nested order and applies
    // MassToPreciseMass, so the range form must give that same double.
    EXPECT_EQ(vecMass[200], cal.MassToPreciseMass((118.0 * 2e-6 + 1.0) * 118.0 + 0.25));
}

TEST(CalibratorFailures, RangeBeyondTheIntIndicesIsRefusedWithCode101)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    std::vector<double> vecMass{3.0};
    // INT_MAX - 3 plus five points would pass INT_MAX. The call is refused with kCalibException,
    // and the vector is left as it was.
    EXPECT_EQ(cal.IndexRangeToMass(INT_MAX - 3, 5, vecMass), kCalibException);
    EXPECT_EQ(vecMass, std::vector<double>{3.0});
    EXPECT_EQ(cal.GetCalibrationError(), kCalibException);
    EXPECT_EQ(cal.IndexRangeToMass(INT_MAX, 2, vecMass), kCalibException);
    // A count above INT_MAX + 1 is refused even when the range starts at index 0.
    EXPECT_EQ(cal.IndexRangeToMass(0, static_cast<std::size_t>(INT_MAX) + 2, vecMass), kCalibException);
    EXPECT_EQ(vecMass, std::vector<double>{3.0});
}

TEST(CalibratorConversions, LineSpectrumPositionsPassThroughUnchanged)
{
    // With c0 = 0, c1 = 1 and c2 = 0 the conversion is the identity, so float positions widened to
    // double come back unchanged.
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0));
    for (float fPosition : {0.0f, 50.25f, 1234.567f, 3999.9f})
        EXPECT_EQ(cal.RawToMass(static_cast<double>(fPosition)), static_cast<double>(fPosition));
}

TEST(CalibratorConversions, ErrorInPPMComparesCalibratedWithReferenceMass)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 20.0));
    // The error is (500.05 - 500) / 500 * 1e6 = 100 ppm.
    EXPECT_NEAR(cal.CalcErrorInPPM(500.05, 500.0), 100.0, 1e-6);
    EXPECT_NEAR(cal.CalcErrorInPPM(10001, 500.0), 100.0, 1e-6); // index 10001 is raw 500.05
    std::vector<double> vecPPM{1.0, 2.0, 3.0};
    // Three calibrated values against two references give two results: the extra 7.0 is ignored,
    // and the three old entries are replaced.
    EXPECT_EQ(cal.CalcErrorInPPM(std::vector<double>{500.05, 1000.0, 7.0}, std::vector<double>{500.0, 1000.0}, vecPPM),
              kCalibOk);
    ASSERT_EQ(vecPPM.size(), 2u);
    EXPECT_NEAR(vecPPM[0], 100.0, 1e-6);
    // 1000 against 1000 gives exactly 0.
    EXPECT_EQ(vecPPM[1], 0.0);
}

TEST(CalibratorConversions, ApparentMassIsTheIdentityForTheIonTrap)
{
    CCalibrator cal = ReadyCorvane(ReaderConstants());
    // The ion trap maps apparent mass to mass unchanged in both directions.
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
    // Two points fit a line: 100 maps to 1000 and 200 to 2000, giving c0 = 0 and c1 = 10, so raw
    // 150 gives 1500.
    EXPECT_TRUE(cal.Calibrate(std::vector<double>{100.0, 200.0}, std::vector<double>{1000.0, 2000.0}));
    EXPECT_EQ(cal.GetCalibrationError(), kCalibOk);
    EXPECT_EQ(cal.RawToMass(150.0), 1500.0);
    double dC0 = -1.0, dC1 = -1.0, dC2 = -1.0;
    int nMode = 0;
    // GetMainCalibConstants returns the mode, and a fit without a mode reports the default mode.
    EXPECT_EQ(cal.GetMainCalibConstants(dC0, dC1, dC2, nMode), CCalibrationConstants::kDefaultCalibMode);
    EXPECT_EQ(dC0, 0.0);
    EXPECT_EQ(dC1, 10.0);
    EXPECT_EQ(dC2, 0.0);
}

TEST(CalibratorFitting, ModeSelectsLineOrParabolaForMoreThanTwoPoints)
{
    const std::vector<double> vecRaw{100.0, 200.0, 300.0, 400.0};
    std::vector<double> vecMass;
    // The masses lie exactly on 5 + 2 raw + 0.001 raw^2.
    for (double dRaw : vecRaw)
        vecMass.push_back(5.0 + 2.0 * dRaw + 0.001 * dRaw * dRaw);

    CCalibrator parabola(kStrategyCorvane);
    // Mode 2 fits a parabola and recovers those coefficients; kCalibModeLine fits a least-squares
    // line through the same points.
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
    // Indices 1000 and 2000 are raw 100 and 200 at 10 points per unit. Fitted to masses 1000 and
    // 2000, they give c1 = 10.
    ASSERT_TRUE(cal.Calibrate(std::vector<int>{1000, 2000}, std::vector<double>{1000.0, 2000.0}));
    EXPECT_EQ(cal.IndexToMass(1500), 1500.0); // raw 150 -> mass 1500
    // Fractional indices 1000 and 3000 are raw 100 and 300, mapped to 300 and 900, a slope of 3.
    // Index 2000 is raw 200, which gives mass 600.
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
    // The saved constants map mass = raw; the current ones map mass = 1 + 2 raw.
    cal.SaveCalibConstants();
    cal.SetCalibConstants(CorvaneConstants(1.0, 2.0, 0.0, 0.0, 10.0));
    double dMass = 500.0; // raw 500 under the saved constants
    EXPECT_EQ(cal.RecalibrateMass(dMass), kCalibOk);
    // 1 + 2 * 500 = 1001.
    EXPECT_EQ(dMass, 1001.0);
    std::vector<double> vecMass{100.0, 200.0};
    EXPECT_EQ(cal.RecalibrateMasses(vecMass), kCalibOk);
    // 100 becomes 201 and 200 becomes 401.
    EXPECT_EQ(vecMass, (std::vector<double>{201.0, 401.0}));

    double dPeak = 500.0;
    double dWidth = 1.0; // 10 points under both; twice the mass per point now
    EXPECT_EQ(cal.RecalibrateMassWidth(dPeak, dWidth), kCalibOk);
    EXPECT_EQ(dPeak, 1001.0);
    // The new mass per point is twice the saved one, so the width doubles.
    EXPECT_NEAR(dWidth, 2.0, 1e-9);

    std::vector<double> vecWidths{1.0};
    // One width for two masses is refused with kCalibLengthMismatch, and the masses are left
    // untouched.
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
    // On this failure the width output is set to -1, while the mass stays as it was.
    EXPECT_EQ(cal.MassWidthToIndex(500.0, 1.0, dWidth), kCalibNotInitialised);
    EXPECT_EQ(dWidth, -1.0);
}

TEST(CalibratorWidths, MassWidthInDataPoints)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 10.0));
    double dWidth = 0.0;
    // At 10 points per unit with c1 = 1, two mass units span 20 points.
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
    // With a range set, a zero width comes out as one point.
    EXPECT_EQ(cal.MassWidthToIndex(150.0, 0.0, dWidth), kCalibOk);
    EXPECT_EQ(dWidth, 1.0);
}

TEST(CalibratorWidths, ZeroWidthWithoutRangeEndsAfterBoundedRetries)
{
    CCalibrator cal = ReadyCorvane(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 10.0));
    double dWidth = -5.0;
    // Without a range, a zero width must return with 0 points, both at mass 500 and at mass 0.
    EXPECT_EQ(cal.MassWidthToIndex(500.0, 0.0, dWidth), kCalibOk);
    EXPECT_EQ(dWidth, 0.0);
    EXPECT_EQ(cal.MassWidthToIndex(0.0, 0.0, dWidth), kCalibOk);
    EXPECT_EQ(dWidth, 0.0);
}
