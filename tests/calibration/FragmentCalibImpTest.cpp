/*
 * Exercises the post-source-decay and ZUZU strategies, both through CCalibrator and directly on
 * their implementation classes. Each strategy embeds a time-of-flight scale that carries the index
 * and time conversions and the main constants. On top of that scale each adds a mass mapping: a
 * fixed apparent-mass polynomial for PSD, and a fitted correction polynomial in the time-of-flight
 * mass for ZUZU. The tests check worked values, the error code left after each call, round trips
 * to 1e-12 relative, and that save, switch, restore and copy carry the embedded scale along.
 */
#include "calibration/PSDCalibImp.h"
#include "calibration/ZUZUCalibImp.h"

#include "CalibrationTestSupport.h"
#include "StrategyConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ZENIT::VNK;
using namespace ZENIT::VNK::TEST;

namespace {

// Apparent masses a little above the masses, as a polynomial in the root of the apparent mass.
const VectorDouble kAppMassPolynomial{0.0, 0.01, 0.998};

} // namespace

// ---- post-source decay

TEST(PSDStrategy, NeverFitsConstants)
{
    // Even consistent, equal-length points are refused and the calibrator stays uncalibrated, so
    // PSD constants here only come from SetCalibConstants.
    CCalibrator cal(kStrategyPSD);
    EXPECT_FALSE(cal.Calibrate(std::vector<double>{1.0, 2.0, 3.0}, std::vector<double>{10.0, 20.0, 30.0}));
    EXPECT_FALSE(cal.GetCalibrationStatus());
}

TEST(PSDStrategy, FailedMassConversionsReturnTheirErrorCode)
{
    CPSDCalibImp imp;
    // Setting kCalibOk first makes the next check show that RawToMass itself records
    // kCalibNotInitialised.
    imp.SetCalibrationError(kCalibOk);
    EXPECT_EQ(imp.RawToMass(1000.0), 100.0);
    EXPECT_EQ(imp.GetCalibrationError(), kCalibNotInitialised);

    CPSDCalibrationConstants cc = PSDConstants(kAppMassPolynomial);
    // A zero c1 in the embedded time-of-flight constants still yields a value, but the conversion
    // records kCalibNotInvertible.
    cc.m_ccTOF.c1 = 0.0;
    imp.SetCalibConstants(cc);
    EXPECT_EQ(imp.RawToMass(1000.0), 103.0);
    EXPECT_EQ(imp.GetCalibrationError(), kCalibNotInvertible);
}

TEST(PSDStrategy, IndexConversionsGoThroughTheEmbeddedTimeOfFlightScale)
{
    CCalibrator cal(kStrategyPSD);
    cal.ClearCalibrationError();
    EXPECT_EQ(cal.DIndexToRaw(10.0), 0.0); // nothing installed in the embedded calibrator yet
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInitialised);

    cal.SetCalibConstants(PSDConstants(kAppMassPolynomial));
    EXPECT_EQ(cal.DIndexToRaw(10.0), 106.5); // 100 + (3 + 10) * 0.5
    // The offset of 2 moves each index two steps of 0.5 along the time axis: 100 + (3 + 2 + 10) *
    // 0.5 = 107.5. Going back, 107.6 is fractional index 10.2, which RawToIndex turns into 10.
    cal.SetIndexOffset(2);
    EXPECT_EQ(cal.IndexToRaw(10), 107.5);
    EXPECT_EQ(cal.RawToDIndex(107.5), 10.0);
    EXPECT_EQ(cal.RawToIndex(107.6), 10);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibOk);
}

TEST(PSDStrategy, ApparentMassPolynomialInTheRootOfTheMass)
{
    CCalibrator cal = ReadyCalibrator(PSDConstants({1.0, 2.0, 3.0}));
    EXPECT_EQ(cal.AppMassToMass(4.0), 17.0); // 1 + 2*2 + 3*4
    EXPECT_EQ(cal.AppMassToMass(-4.0), 0.0);
    std::vector<double> vec{0.0, 4.0, 9.0};
    // The vector overload rewrites in place and returns an error code; 9 maps to 1 + 2*3 + 3*9 =
    // 34.
    EXPECT_EQ(cal.AppMassToMass(vec), kCalibOk);
    EXPECT_EQ(vec, (std::vector<double>{1.0, 17.0, 34.0}));

    CCalibrator identity = ReadyCalibrator(PSDConstants({}));
    EXPECT_EQ(identity.AppMassToMass(123.4), 123.4);
    EXPECT_EQ(identity.MassToAppMass(123.4), 123.4);
}

TEST(PSDStrategy, NumericalInverseOfTheApparentMass)
{
    CCalibrator cal = ReadyCalibrator(PSDConstants(kAppMassPolynomial));
    std::vector<double> vecMass;
    // 58 masses from 20 to just under 5000, each 10% above the last; the scalar and vector
    // inverses must agree, and AppMassToMass must undo them.
    for (double dMass = 20.0; dMass < 5000.0; dMass *= 1.1)
        vecMass.push_back(dMass);
    std::vector<double> vecAppMass;
    ASSERT_EQ(cal.MassToAppMass(vecMass, vecAppMass), kCalibOk);
    for (std::size_t k = 0; k < vecMass.size(); ++k) {
        EXPECT_NEAR(cal.MassToAppMass(vecMass[k]), vecAppMass[k], 1e-12 * vecAppMass[k]);
        EXPECT_NEAR(cal.AppMassToMass(vecAppMass[k]), vecMass[k], 1e-12 * vecMass[k]);
    }
}

TEST(PSDStrategy, MassOutOfReachOfThePolynomialIsReportedNotInvented)
{
    CCalibrator cal = ReadyCalibrator(PSDConstants({5.0})); // every apparent mass gives 5
    // No apparent mass reaches 100, so the input comes back unchanged and kCalibNotInvertible is
    // recorded.
    EXPECT_EQ(cal.MassToAppMass(100.0), 100.0);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInvertible);
    cal.ClearCalibrationError();
    // MassToRaw goes through the same inverse and returns 0 on failure; clearing first shows that
    // it records the error itself.
    EXPECT_EQ(cal.MassToRaw(100.0), 0.0);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInvertible);
}

TEST(PSDStrategy, RawToMassRoundTrip)
{
    CCalibrator cal = ReadyCalibrator(PSDConstants(kAppMassPolynomial));
    for (double dTime = 10000.0; dTime < 80000.0; dTime += 777.0) {
        const double dMass = cal.RawToMass(dTime);
        ASSERT_NEAR(cal.MassToRaw(dMass), dTime, 1e-12 * dTime);
    }
    EXPECT_EQ(cal.GetCalibrationError(), kCalibOk);
}

TEST(PSDStrategy, EmbeddedScaleFollowsSwitchAndRestore)
{
    CPSDCalibrationConstants first = PSDConstants(kAppMassPolynomial);
    CPSDCalibrationConstants second = first;
    // Only the embedded time offset differs, by 100, so the time of every mass must move by
    // exactly 100.
    second.m_ccTOF.c0 = 220.0;
    CCalibrator cal = ReadyCalibrator(first);
    const double dTimeUnderFirst = cal.MassToRaw(1000.0);
    // The first set is saved. Switch swaps the active and saved sets, bringing back the first
    // set's times, a second Switch returns to the second set, and Restore reinstalls the first.
    cal.SaveCalibConstants();
    cal.SetCalibConstants(second);
    EXPECT_NEAR(cal.MassToRaw(1000.0), dTimeUnderFirst + 100.0, 1e-9);
    cal.SwitchCalibConstants();
    EXPECT_NEAR(cal.MassToRaw(1000.0), dTimeUnderFirst, 1e-9);
    cal.SwitchCalibConstants();
    cal.RestoreCalibConstants();
    EXPECT_NEAR(cal.MassToRaw(1000.0), dTimeUnderFirst, 1e-9);

    // The copy is taken while the first set is active, and later changes to cal must not reach it.
    CCalibrator copy(cal);
    cal.SetCalibConstants(second);
    EXPECT_NEAR(copy.MassToRaw(1000.0), dTimeUnderFirst, 1e-9);
}

TEST(FragmentStrategies, FragmentMassesFromAPositionOnAndThePrecursorIsKept)
{
    CPSDCalibImp imp;
    imp.SetCalibConstants(PSDConstants(kAppMassPolynomial));
    const std::vector<double> vecRaw{20000.0, 30000.0, 40000.0};
    std::vector<double> vecMass{1.0};
    // Starting at position 1, only the last two times are converted. The old content of vecMass is
    // replaced, and the precursor mass 1500 is stored in the constants.
    EXPECT_EQ(imp.CalcFragmentMasses(1500.0, vecRaw, vecMass, 1, 0), kCalibOk);
    ASSERT_EQ(vecMass.size(), 2u);
    EXPECT_EQ(vecMass[0], imp.RawToMass(30000.0));
    EXPECT_EQ(vecMass[1], imp.RawToMass(40000.0));
    EXPECT_EQ(imp.GetConstants().m_dPrecursorMass, 1500.0);

    // A start position past the three times gives kCalibLengthMismatch and leaves the output
    // empty.
    EXPECT_EQ(imp.CalcFragmentMasses(1500.0, vecRaw, vecMass, 4, 0), kCalibLengthMismatch);
    EXPECT_TRUE(vecMass.empty());
    EXPECT_EQ(imp.SetPrecursor(900.0, 30000.0, 0, 0), kCalibOk);
    EXPECT_EQ(imp.GetConstants().m_dPrecursorRaw, 30000.0);
}

// ---- ZUZU

TEST(ZUZUStrategy, WithoutCorrectionMassesAreTimeOfFlightMasses)
{
    // With an empty correction, ZUZU must reproduce the plain time-of-flight calibrator exactly in
    // both directions.
    CCalibrator zuzu = ReadyCalibrator(ZUZUConstants({}));
    CCalibrator tof = ReadyCalibrator(RealisticTOF());
    for (double dTime : {20000.0, 45000.0})
        EXPECT_EQ(zuzu.RawToMass(dTime), tof.RawToMass(dTime));
    EXPECT_EQ(zuzu.MassToRaw(1000.0), tof.MassToRaw(1000.0));
}

TEST(ZUZUStrategy, CalibrateFitsTheCorrectionToReferenceMasses)
{
    CCalibrator tof = ReadyCalibrator(RealisticTOF());
    std::vector<double> vecTime{15000.0, 30000.0, 45000.0, 60000.0};
    std::vector<double> vecRefMass;
    for (double dTime : vecTime) {
        const double dTOFMass = tof.RawToMass(dTime);
        // The reference masses are a quadratic in the time-of-flight mass, so a three-coefficient
        // correction fitted to four points can match them.
        vecRefMass.push_back(0.5 + 1.0002 * dTOFMass + 1e-7 * dTOFMass * dTOFMass);
    }
    CCalibrator cal = ReadyCalibrator(ZUZUConstants({}));
    ASSERT_TRUE(cal.Calibrate(vecTime, vecRefMass));
    for (std::size_t k = 0; k < vecTime.size(); ++k) {
        EXPECT_NEAR(cal.RawToMass(vecTime[k]), vecRefMass[k], 1e-9 * vecRefMass[k]);
        EXPECT_NEAR(cal.MassToRaw(vecRefMass[k]), vecTime[k], 1e-9 * vecTime[k]);
    }
    // GetStrategy hands back an owned implementation object; the cast exposes the fitted
    // coefficients, whose linear term must be 1.0002.
    std::unique_ptr<CCalibratorImp> pImp = cal.GetStrategy();
    VectorDouble vecCoeffs;
    dynamic_cast<CZUZUCalibImp&>(*pImp).GetCorrectionCoefficients(vecCoeffs);
    ASSERT_EQ(vecCoeffs.size(), 3u);
    EXPECT_NEAR(vecCoeffs[1], 1.0002, 1e-9);

    CCalibrator shifted = ReadyCalibrator(ZUZUConstants({}));
    // From one reference point the fit only shifts: every mass gets the same offset, 1000 minus
    // the time-of-flight mass at 30000, as the check at 45000 shows.
    ASSERT_TRUE(shifted.Calibrate(std::vector<double>{30000.0}, std::vector<double>{1000.0}));
    EXPECT_NEAR(shifted.RawToMass(30000.0), 1000.0, 1e-9);
    EXPECT_NEAR(shifted.RawToMass(45000.0) - tof.RawToMass(45000.0), 1000.0 - tof.RawToMass(30000.0), 1e-9);
}

TEST(ZUZUStrategy, CalibrateNeedsTheTimeOfFlightScale)
{
    CCalibrator cal(kStrategyZUZU);
    // A bare ZUZU calibrator has no time-of-flight scale to turn times into masses, so the fit
    // fails with kCalibNotInitialised.
    EXPECT_FALSE(cal.Calibrate(std::vector<double>{15000.0, 30000.0}, std::vector<double>{200.0, 800.0}));
    EXPECT_EQ(cal.GetCalibrationError(), kCalibNotInitialised);
}

TEST(ZUZUStrategy, RoundTripWithAnInstalledCorrection)
{
    // Times from 10000 to 79930 in steps of 999 must round-trip to 1e-12 relative, and a copy must
    // convert identically.
    CCalibrator cal = ReadyCalibrator(ZUZUConstants({-0.3, 0.9997, 2e-8}));
    for (double dTime = 10000.0; dTime < 80000.0; dTime += 999.0)
        ASSERT_NEAR(cal.MassToRaw(cal.RawToMass(dTime)), dTime, 1e-12 * dTime);
    CCalibrator copy(cal);
    EXPECT_EQ(copy.RawToMass(33333.0), cal.RawToMass(33333.0));
}

TEST(FragmentStrategies, MainConstantsAreThoseOfTheEmbeddedTimeOfFlightScale)
{
    CCalibrator cal = ReadyCalibrator(ZUZUConstants({}));
    double dC0, dC1, dC2;
    int nMode;
    // The main constants read the embedded time-of-flight scale: c0 120 and c1 1e6.
    cal.GetMainCalibConstants(dC0, dC1, dC2, nMode);
    EXPECT_EQ(dC0, 120.0);
    EXPECT_EQ(dC1, 1e6);

    // SetMainCalibConstants returns the mode it was given. Once c0 becomes 220, the times match a
    // time-of-flight calibrator built with c0 220.
    EXPECT_EQ(cal.SetMainCalibConstants(220.0, 1e6, 0.0, kCalibModeLine), kCalibModeLine);
    CCalibrator tof = ReadyCalibrator(TOFConstants(100.0, 0.5, 220.0, 1e6, 0.0));
    EXPECT_EQ(cal.MassToRaw(1000.0), tof.MassToRaw(1000.0));

    // Mode 5 is still returned, but kCalibInvalidMode is recorded and the earlier c0 of 220 and
    // line mode stay in place.
    EXPECT_EQ(cal.SetMainCalibConstants(0.0, 1.0, 0.0, 5), 5);
    EXPECT_EQ(cal.GetCalibrationError(), kCalibInvalidMode);
    cal.GetMainCalibConstants(dC0, dC1, dC2, nMode);
    EXPECT_EQ(dC0, 220.0);
    EXPECT_EQ(nMode, kCalibModeLine);
}
