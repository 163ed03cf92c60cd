/*
 * Tests the Corvane calibration strategy, which maps indices to raw values through an index start,
 * points per unit and an index offset, and raw values to masses through c0 + c1·raw + c2·raw²,
 * with an optional precise-mass correction on top. A table of worked examples runs each conversion
 * on a ready calibrator and checks both the result and the error code it leaves. Other groups
 * compare the vector, range and scalar forms, round trips, fitting by Calibrate, the current and
 * saved constant records, and the correction. Each conversion stores an error code in the
 * strategy, and later calls read that code, so several tests set or clear it between calls.
 */
#include "calibration/CorvaneCalibImp.h"

#include "CalibrationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

using namespace ZENIT::VNK;
using namespace ZENIT::VNK::TEST;

namespace {

// One row of the worked-value table: the constants, the index offset, the conversion to apply, its
// input, the value expected back and the error code the calibrator must hold afterwards.
struct SConversionCase
{
    const char* szName;
    CCorvaneCalibrationConstants cc;
    int nOffset;
    EOp eOp;
    double dInput;
    // For refused conversions this is the value the call returns anyway, such as -1.0 for a
    // zero-slope RawToMass and 0.0 for a refused inverse.
    double dExpected;
    int nExpectedError;
};

// Index start 1000 and 20 points per unit with unit slope: index i sits at raw (1000 + i + offset)
// / 20, so index 10 is 50.5 and raw equals mass.
const CCorvaneCalibrationConstants kProfile = CorvaneConstants(0.0, 1.0, 0.0, 1000.0, 20.0);
// With c2 of 1e-6, the scalar inverse uses the line (5 - 1) / 2 = 2, while the forward form still
// adds 1e-6 · 4, giving 5.000004.
const CCorvaneCalibrationConstants kNearlyLinear = CorvaneConstants(1.0, 2.0, 0.000001);
// Raw 2 gives 1 + 4 + 0.5 · 4 = 7; inverting 7 solves r² + 4r - 12 = 0, whose roots 2 and -6 leave
// 2 as the positive one.
const CCorvaneCalibrationConstants kQuadratic = CorvaneConstants(1.0, 2.0, 0.5);

// RawToIndex rounds to the nearest index: raw 50.52 is index 10.4 and gives 10, while 50.53 is
// 10.6 and gives 11. With offset 5, index 0 sits at 1005 / 20 = 50.25.
const SConversionCase kConversionCases[] = {
    {"IndexZeroIsIndexStartOverPointsPerUnit", kProfile, 0, EOp::IndexToRaw, 0, 50.0, kCalibOk},
    {"IndexTen", kProfile, 0, EOp::IndexToRaw, 10, 50.5, kCalibOk},
    {"UnitSlopeMassIsRaw", kProfile, 0, EOp::RawToMass, 50.5, 50.5, kCalibOk},
    {"RawToIndexExact", kProfile, 0, EOp::RawToIndex, 50.5, 10, kCalibOk},
    {"RawToIndexRoundsDown", kProfile, 0, EOp::RawToIndex, 50.52, 10, kCalibOk},
    {"RawToIndexRoundsUp", kProfile, 0, EOp::RawToIndex, 50.53, 11, kCalibOk},
    {"OffsetShiftsIndexToRaw", kProfile, 5, EOp::IndexToRaw, 0, 50.25, kCalibOk},
    {"OffsetShiftsRawToDIndex", kProfile, 5, EOp::RawToDIndex, 50.25, 0.0, kCalibOk},
    {"FractionalIndex", kProfile, 0, EOp::DIndexToRaw, 10.5, 50.525, kCalibOk},
    {"ScalarInverseTreatsSmallC2AsLine", kNearlyLinear, 0, EOp::MassToRaw, 5.0, 2.0, kCalibOk},
    {"ForwardKeepsSmallC2", kNearlyLinear, 0, EOp::RawToMass, 2.0, 5.000004, kCalibOk},
    {"QuadraticForward", kQuadratic, 0, EOp::RawToMass, 2.0, 7.0, kCalibOk},
    {"QuadraticInverseTakesPositiveRoot", kQuadratic, 0, EOp::MassToRaw, 7.0, 2.0, kCalibOk},
    {"ZeroSlopeCannotBeEvaluated", CorvaneConstants(1.0, 0.0, 0.5), 0, EOp::RawToMass, 3.0, -1.0,
     kCalibNotInvertible},
    {"ZeroSlopeLineCannotBeInverted", CorvaneConstants(1.0, 0.0, 0.0), 0, EOp::MassToRaw, 3.0, 0.0,
     kCalibNotInvertible},
    {"TinySlopeLineCannotBeInverted", CorvaneConstants(1.0, 5e-9, 0.0), 0, EOp::MassToRaw, 3.0, 0.0,
     kCalibNotInvertible},
    {"NegativeSlopeLineInverts", CorvaneConstants(1000.0, -2.0, 0.0), 0, EOp::MassToRaw, 800.0, 100.0, kCalibOk},
    // Zero points per unit put every index at an infinite raw value (index 0 at none): refused.
    {"ZeroPointsPerUnitGiveAnIndexNoRaw", CorvaneConstants(0.0, 1.0, 0.0, 1000.0, 0.0), 0, EOp::IndexToRaw, 10, 0.0,
     kCalibNotInvertible},
    {"ZeroPointsPerUnitGiveIndexZeroNoRaw", CorvaneConstants(0.0, 1.0, 0.0, 0.0, 0.0), 0, EOp::DIndexToRaw, 0.0, 0.0,
     kCalibNotInvertible},
    // A falling slope under a rising curvature turns at raw 2.5; masses beyond it lie on the
    // rising branch, whose root is the far one. The near root is negative there (m > c0), or on
    // the falling branch (m < c0).
    {"RisingParabolaOnFallingLineInvertsOnItsRisingBranch", CorvaneConstants(10.0, -0.001, 2e-4), 0, EOp::MassToRaw,
     11.9, 100.0, kCalibOk},
    {"RisingParabolaOnFallingLineTakesTheRisingOfTwoPositiveRoots", CorvaneConstants(10.0, -0.001, 2e-4), 0,
     EOp::MassToRaw, 9.9995, (5.0 + std::sqrt(15.0)) / 2.0, kCalibOk},
    // The opposite signs turn at raw 2500: the rising branch is the near root.
    {"FallingParabolaOnRisingLineInvertsOnItsRisingBranch", CorvaneConstants(10.0, 1.0, -2e-4), 0, EOp::MassToRaw,
     108.0, 100.0, kCalibOk},
    {"RawFarBeyondIntRangeSaturates", kProfile, 0, EOp::RawToIndex, 1e300, 2147483647.0, kCalibOk},
    {"NotANumberGivesIndexZero", kProfile, 0, EOp::RawToIndex, std::nan(""), 0.0, kCalibOk},
};

// Exists only so that each table row becomes its own named test.
class CorvaneConversion : public ::testing::TestWithParam<SConversionCase>
{
};

} // namespace

TEST_P(CorvaneConversion, MatchesWorkedValue)
{
    const SConversionCase& c = GetParam();
    // The calibrator is built fresh for each row, so no error code carries over from one row to
    // the next.
    CCalibrator cal = ReadyCorvane(c.cc, c.nOffset);
    // The tolerance is 1e-12 of the expected value, but never tighter than 1e-12 absolute, which
    // covers expected zeros such as the NaN row.
    EXPECT_NEAR(Apply(cal, c.eOp, c.dInput), c.dExpected, 1e-12 * std::fmax(1.0, std::fabs(c.dExpected)));
    // Checked after the conversion, since a refusal shows only through the code the calibrator
    // keeps.
    EXPECT_EQ(cal.GetCalibrationError(), c.nExpectedError);
}

// Names each instance after the row's szName, so those names must stay unique and valid as test
// names.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, CorvaneConversion, ::testing::ValuesIn(kConversionCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// ---- uncalibrated strategy

TEST(CorvaneUncalibrated, ConversionsReturnZeroAndReportNotInitialised)
{
    // A freshly constructed strategy reports kCalibNotInitialised and a false status, and each
    // scalar conversion below returns 0.
    CCorvaneCalibImp imp;
    EXPECT_EQ(imp.GetCalibrationError(), kCalibNotInitialised);
    EXPECT_FALSE(imp.GetCalibrationStatus());
    EXPECT_EQ(imp.IndexToRaw(10), 0.0);
    EXPECT_EQ(imp.RawToIndex(10.0), 0);
    EXPECT_EQ(imp.RawToDIndex(10.0), 0.0);
    EXPECT_EQ(imp.RawToMass(10.0), 0.0);
    EXPECT_EQ(imp.MassToRaw(10.0), 0.0);
    // The output starts with a sentinel 3.0, so the test can show that refused vector calls leave
    // it untouched, size included.
    std::vector<double> vecOut{3.0};
    EXPECT_EQ(imp.RawToMass(std::vector<double>{1.0}, vecOut), kCalibNotInitialised);
    EXPECT_EQ(imp.MassToRaw(std::vector<double>{1.0}, vecOut), kCalibNotInitialised);
    EXPECT_EQ(vecOut, std::vector<double>{3.0});
}

TEST(CorvaneUncalibrated, ClearedErrorLetsIndexConversionsRunButNotMassConversions)
{
    CCorvaneCalibImp imp;
    // Clearing the code alone lets index conversions proceed, but mass conversions still refuse
    // with kCalibNotInitialised, so their check rests on more than the error code.
    imp.SetCalibrationError(kCalibOk);
    // Default constants: zero points per unit, which give an index no raw value.
    EXPECT_EQ(imp.IndexToRaw(10), 0.0);
    EXPECT_EQ(imp.GetCalibrationError(), kCalibNotInvertible);
    EXPECT_EQ(imp.RawToMass(10.0), 0.0);
    EXPECT_EQ(imp.GetCalibrationError(), kCalibNotInitialised);
}

// ---- scalar and vector forms

TEST(CorvaneVectorForms, AgreeWithScalarFormsOnOrdinaryConstants)
{
    // The second set adds an offset to c0, a slope just above one and some curvature, so its
    // inverse cannot reduce to a plain line.
    const std::vector<CCorvaneCalibrationConstants> constants = {
        CorvaneConstants(0.0, 1.0, 0.0, 1000.0, 20.0),
        CorvaneConstants(-0.3, 1.0002, 2e-5, 512.0, 16.0),
    };
    for (const auto& cc : constants) {
        CCorvaneCalibImp imp;
        imp.SetCalibConstants(cc);
        // Every form shares offset 3, so a form that applied it in a different place would break
        // the index comparisons below.
        imp.SetIndexOffset(3);
        std::vector<int> vecIndex;
        // Indices 0 to 1995 in steps of 7, which gives 286 points.
        for (int k = 0; k < 2000; k += 7)
            vecIndex.push_back(k);
        std::vector<double> vecRaw, vecMass, vecBack, vecDIndex;
        std::vector<int> vecIndexBack;
        EXPECT_EQ(imp.IndexToRaw(vecIndex, vecRaw), kCalibOk);
        EXPECT_EQ(imp.RawToMass(vecRaw, vecMass), kCalibOk);
        EXPECT_EQ(imp.MassToRaw(vecMass, vecBack), kCalibOk);
        EXPECT_EQ(imp.RawToDIndex(vecRaw, vecDIndex), kCalibOk);
        EXPECT_EQ(imp.RawToIndex(vecRaw, vecIndexBack), kCalibOk);
        ASSERT_EQ(vecMass.size(), vecIndex.size());
        for (std::size_t k = 0; k < vecIndex.size(); ++k) {
            const double dRaw = imp.IndexToRaw(vecIndex[k]);
            // Raw values must agree to 1e-13 relative, and masses and inverted raws to 1e-12.
            EXPECT_NEAR(vecRaw[k], dRaw, 1e-13 * dRaw);
            EXPECT_NEAR(vecMass[k], imp.RawToMass(dRaw), 1e-12 * vecMass[k]);
            EXPECT_NEAR(vecBack[k], imp.MassToRaw(vecMass[k]), 1e-12 * dRaw);
            // The fractional index must return to the integer index within 1e-9, and the rounded
            // index exactly, offset included.
            EXPECT_NEAR(vecDIndex[k], vecIndex[k], 1e-9);
            EXPECT_EQ(vecIndexBack[k], vecIndex[k]);
        }
    }
}

namespace {

// A named way to bring a strategy into one state before IndexRangeToMass is compared with the
// scalar forms.
struct SRangeState
{
    const char* szName;
    std::function<void(CCorvaneCalibImp&)> prepare;
};

// The states cover ready constants, each of the not-ready mixes of constants and code, zero slope,
// a kept foreign code kCalibInvalidMode, and zero points per unit.
const SRangeState kRangeStates[] = {
    {"Ready", [](CCorvaneCalibImp& imp) { imp.SetCalibConstants(CorvaneConstants(0.5, 1.001, 3e-6, 700.0, 9.0)); }},
    {"ReadyButCodeNotInitialised",
     [](CCorvaneCalibImp& imp) {
         imp.SetCalibConstants(CorvaneConstants(0.5, 1.001, 3e-6, 700.0, 9.0));
         imp.SetCalibrationError(kCalibNotInitialised);
     }},
    {"CodeClearedWithoutConstants", [](CCorvaneCalibImp& imp) { imp.SetCalibrationError(kCalibOk); }},
    {"New", [](CCorvaneCalibImp&) {}},
    {"ZeroSlope", [](CCorvaneCalibImp& imp) { imp.SetCalibConstants(CorvaneConstants(1.0, 0.0, 0.5, 700.0, 9.0)); }},
    {"ZeroSlopeAndCodeNotInitialised",
     [](CCorvaneCalibImp& imp) {
         imp.SetCalibConstants(CorvaneConstants(1.0, 0.0, 0.5, 700.0, 9.0));
         imp.SetCalibrationError(kCalibNotInitialised);
     }},
    {"OtherCodeKept",
     [](CCorvaneCalibImp& imp) {
         imp.SetCalibConstants(CorvaneConstants(0.5, 1.001, 3e-6, 700.0, 9.0));
         imp.SetCalibrationError(kCalibInvalidMode);
     }},
    {"NoPointsPerUnit", [](CCorvaneCalibImp& imp) { imp.SetCalibConstants(CorvaneConstants(0.0, 1.0, 0.0, 700.0, 0.0)); }},
};

class CorvaneIndexRangeToMass : public ::testing::TestWithParam<SRangeState>
{
};

} // namespace

// The range form takes its checks once; in every state of the strategy that must come to what
// the scalar forms give point by point: masses to the bit and the error code they leave.
TEST_P(CorvaneIndexRangeToMass, MatchesTheScalarFormsInEveryState)
{
    for (std::size_t nCount : {std::size_t{0}, std::size_t{1}, std::size_t{300}}) {
        SCOPED_TRACE(nCount);
        CCorvaneCalibImp range;
        GetParam().prepare(range);
        range.SetIndexOffset(-4);
        // The copy is taken after preparing and setting the offset, so both objects start with
        // identical constants, offset and code.
        CCorvaneCalibImp scalar(range);
        // The sentinel 9.0 checks that the output is resized to nCount, down to empty when the
        // count is 0.
        std::vector<double> vecMass{9.0};
        // The return value must equal the code the call leaves, for every state and count.
        const int nResult = range.IndexRangeToMass(-17, nCount, vecMass);
        EXPECT_EQ(nResult, range.GetCalibrationError());
        ASSERT_EQ(vecMass.size(), nCount);
        for (std::size_t k = 0; k < nCount; ++k) {
            const int nIndex = -17 + static_cast<int>(k);
            // On the scalar path each index is converted to raw and then to mass on the copy,
            // which builds up its own error code.
            const double dExpected = scalar.RawToMass(scalar.IndexToRaw(nIndex));
            // NaN never compares equal, so NaN results are matched by kind; every other value must
            // agree to the bit.
            if (std::isnan(dExpected))
                ASSERT_TRUE(std::isnan(vecMass[k])) << nIndex;
            else
                ASSERT_EQ(vecMass[k], dExpected) << nIndex;
        }
        // The code left by one range call must equal the code left by up to 300 chained pairs of
        // scalar calls.
        EXPECT_EQ(range.GetCalibrationError(), scalar.GetCalibrationError());
    }
}

INSTANTIATE_TEST_SUITE_P(States, CorvaneIndexRangeToMass, ::testing::ValuesIn(kRangeStates),
                         [](const ::testing::TestParamInfo<SRangeState>& info) { return info.param.szName; });

TEST(CorvaneVectorForms, VectorInverseSwitchesToLineOnlyForExactlyZeroC2)
{
    CCorvaneCalibImp imp;
    // The vector inverse solves the parabola and returns 1000, whereas the scalar inverse treats
    // this small c2 as the line and returns (2001.01 - 1) / 2 = 1000.005.
    imp.SetCalibConstants(CorvaneConstants(1.0, 2.0, 1e-8));
    const double dMass = imp.RawToMass(1000.0); // 2001.01
    std::vector<double> vecRaw;
    imp.MassToRaw(std::vector<double>{dMass}, vecRaw);
    EXPECT_NEAR(vecRaw[0], 1000.0, 1e-9);              // exact inverse of the parabola
    EXPECT_NEAR(imp.MassToRaw(dMass), 1000.005, 1e-9); // the line, ignoring c2
}

TEST(CorvaneVectorForms, VectorRawToIndexTakesOffsetAfterRounding)
{
    CCorvaneCalibImp imp;
    // Zero index start and one point per unit make raw equal to index plus offset.
    imp.SetCalibConstants(CorvaneConstants(0.0, 1.0, 0.0, 0.0, 1.0));
    imp.SetIndexOffset(5);
    // raw 4.2: scalar truncates 4.2 - 5 + 0.5 = -0.3 to 0; vector truncates 4.7 and then
    // subtracts 5.
    std::vector<int> vecIndex;
    imp.RawToIndex(std::vector<double>{4.2, 9.2}, vecIndex);
    // Raw 9.2 agrees in both forms: 9.7 truncates to 9, and 9 minus 5 is 4.
    EXPECT_EQ(vecIndex, (std::vector<int>{-1, 4}));
    EXPECT_EQ(imp.RawToIndex(4.2), 0);
    EXPECT_EQ(imp.RawToIndex(9.2), 4);
}

TEST(CorvaneVectorForms, ZeroSlopeLeavesOutputsUnchanged)
{
    CCorvaneCalibImp imp;
    imp.SetCalibConstants(CorvaneConstants(1.0, 0.0, 0.0));
    std::vector<double> vecOut{42.0};
    // Zero slope refuses the forward conversion as well, and the output vector keeps its contents.
    EXPECT_EQ(imp.RawToMass(std::vector<double>{1.0, 2.0}, vecOut), kCalibNotInvertible);
    EXPECT_EQ(vecOut, std::vector<double>{42.0});
    // The code is cleared so that the second refusal comes from the zero slope and not from the
    // code the first call left.
    imp.SetCalibrationError(kCalibOk);
    EXPECT_EQ(imp.MassToRaw(std::vector<double>{1.0, 2.0}, vecOut), kCalibNotInvertible);
    EXPECT_EQ(vecOut, std::vector<double>{42.0});
}

TEST(CorvaneVectorForms, ZeroPointsPerUnitLeaveIndexOutputsUnchanged)
{
    CCorvaneCalibImp imp;
    imp.SetCalibConstants(CorvaneConstants(0.0, 1.0, 0.0, 1000.0, 0.0));
    std::vector<double> vecOut{42.0};
    EXPECT_EQ(imp.IndexToRaw(std::vector<int>{0, 1}, vecOut), kCalibNotInvertible);
    EXPECT_EQ(vecOut, std::vector<double>{42.0});
    // Cleared for the same reason, so the refusal comes from the zero points per unit.
    imp.SetCalibrationError(kCalibOk);
    EXPECT_EQ(imp.DIndexToRaw(std::vector<double>{0.0, 1.5}, vecOut), kCalibNotInvertible);
    EXPECT_EQ(vecOut, std::vector<double>{42.0});
}

// Both forms choose the same root for either pairing of signs: the one on the rising branch,
// which maps back to the mass.
TEST(CorvaneVectorForms, InverseChoosesTheScalarRootForCurvatureAgainstTheSlope)
{
    // The turn points -c1 / (2 c2) are 2.5, 27500 and 27500; the last curves downward, so its
    // rising branch lies below its turn.
    const CCorvaneCalibrationConstants constants[] = {
        CorvaneConstants(10.0, -0.001, 2e-4),
        CorvaneConstants(3500.0, -1.1, 2e-5),
        CorvaneConstants(3.0, 1.1, -2e-5),
    };
    for (const auto& cc : constants) {
        SCOPED_TRACE(cc.c1);
        CCorvaneCalibImp imp;
        imp.SetCalibConstants(cc);
        const double dTurn = -cc.c1 / (2.0 * cc.c2);
        std::vector<double> vecMass;
        // Kept raws: 50, 3000 and 40000 for the first set, only 40000 for the second, and 0 to
        // 3000 for the third. The assertion below fails if a set keeps none.
        for (double dRaw : {0.0, 0.5, 2.0, 50.0, 3000.0, 40000.0}) {
            // Raw values on the rising branch of each parabola only.
            if ((cc.c2 > 0.0) == (dRaw > dTurn))
                vecMass.push_back(imp.RawToMass(dRaw));
        }
        ASSERT_FALSE(vecMass.empty());
        std::vector<double> vecRaw;
        ASSERT_EQ(imp.MassToRaw(vecMass, vecRaw), kCalibOk);
        for (std::size_t k = 0; k < vecMass.size(); ++k) {
            const double dScalar = imp.MassToRaw(vecMass[k]);
            // The chosen root must be non-negative, must match the vector form and must map back
            // to the mass.
            EXPECT_GE(dScalar, 0.0) << vecMass[k];
            EXPECT_NEAR(vecRaw[k], dScalar, 1e-9 * std::fmax(1.0, dScalar)) << vecMass[k];
            EXPECT_NEAR(imp.RawToMass(dScalar), vecMass[k], 1e-9 * std::fabs(vecMass[k])) << vecMass[k];
        }
    }
}

TEST(CorvaneVectorForms, WorkInPlace)
{
    CCorvaneCalibImp imp;
    imp.SetCalibConstants(kQuadratic);
    std::vector<double> vec{2.0, 3.0};
    // One vector serves as both input and output, and must give 7 and 1 + 6 + 4.5 = 11.5.
    imp.RawToMass(vec, vec);
    EXPECT_EQ(vec, (std::vector<double>{7.0, 11.5}));
    imp.MassToRaw(vec, vec);
    EXPECT_NEAR(vec[0], 2.0, 1e-12);
    EXPECT_NEAR(vec[1], 3.0, 1e-12);
}

// ---- round trips

TEST(CorvaneRoundTrip, MassToRawInvertsRawToMassOverTheCalibratedRange)
{
    struct SCase
    {
        const char* szName;
        CCorvaneCalibrationConstants cc;
    };
    const SCase cases[] = {
        {"Identity", CorvaneConstants(0.0, 1.0, 0.0)},
        {"Line", CorvaneConstants(-0.731, 1.00043, 0.0)},
        {"Parabola", CorvaneConstants(0.25, 0.998, 3e-6)},
        {"StrongParabola", CorvaneConstants(12.0, 0.5, 2e-4)},
        {"FallingParabola", CorvaneConstants(3.0, 1.1, -2e-5)},
        // Turns at raw 2.5, below the range: the range lies on the rising branch.
        {"RisingParabolaOnFallingLine", CorvaneConstants(10.0, -0.001, 2e-4)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        CCalibrator cal = ReadyCorvane(c.cc);
        std::vector<double> vecRaw;
        // Raw runs from 50 to about 3000 in steps of 0.37. Each set is monotone there: the falling
        // parabola turns at 27500 and the strong parabola at -1250.
        for (double dRaw = 50.0; dRaw <= 3000.0; dRaw += 0.37)
            vecRaw.push_back(dRaw);
        std::vector<double> vecMass, vecBack;
        ASSERT_EQ(cal.RawToMass(vecRaw, vecMass), kCalibOk);
        ASSERT_EQ(cal.MassToRaw(vecMass, vecBack), kCalibOk);
        for (std::size_t k = 0; k < vecRaw.size(); ++k) {
            // Both inverses must recover each raw to 1e-12 relative, so the scalar form must not
            // treat the Parabola case's c2 of 3e-6 as a line.
            ASSERT_NEAR(cal.MassToRaw(cal.RawToMass(vecRaw[k])), vecRaw[k], 1e-12 * vecRaw[k]) << vecRaw[k];
            ASSERT_NEAR(vecBack[k], vecRaw[k], 1e-12 * vecRaw[k]) << vecRaw[k];
        }
    }
}

// ---- fitting

TEST(CorvaneCalibrate, TwoPointsGiveTheLineThroughThem)
{
    CCorvaneCalibImp imp;
    // Two points fix a line: slope (2000 - 1000) / (200 - 100) = 10 and intercept 0, with c2 left
    // at zero.
    EXPECT_TRUE(imp.Calibrate(std::vector<double>{100.0, 200.0}, std::vector<double>{1000.0, 2000.0}));
    EXPECT_TRUE(imp.GetCalibrationStatus());
    EXPECT_EQ(imp.GetCalibrationError(), kCalibOk);
    EXPECT_EQ(imp.GetConstants().c0, 0.0);
    EXPECT_EQ(imp.GetConstants().c1, 10.0);
    EXPECT_EQ(imp.GetConstants().c2, 0.0);
}

TEST(CorvaneCalibrate, RefusedInputsLeaveConstantsAndStatusAlone)
{
    struct SCase
    {
        const char* szName;
        std::vector<double> vecRaw;
        std::vector<double> vecMass;
        int nExpectedError;
    };
    // Each row is refused: too few points, mismatched lengths, too few distinct raw values for the
    // fit, or a non-finite value. Only the length mismatch changes the error code.
    const SCase cases[] = {
        {"OnePoint", {100.0}, {1000.0}, kCalibOk},
        {"NoPoints", {}, {}, kCalibOk},
        {"LengthsDiffer", {100.0, 200.0}, {1000.0}, kCalibLengthMismatch},
        {"TwoPointsOnOneRawValue", {100.0, 100.0}, {1000.0, 2000.0}, kCalibOk},
        {"ManyPointsOnOneRawValue", {100.0, 100.0, 100.0}, {1000.0, 1100.0, 1200.0}, kCalibOk},
        {"ParabolaThroughTwoRawValues", {100.0, 200.0, 200.0}, {1000.0, 2000.0, 2100.0}, kCalibOk},
        {"NotFinite", {100.0, std::nan("")}, {1000.0, 2000.0}, kCalibOk},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        CCorvaneCalibImp imp;
        const auto cc = CorvaneConstants(1.0, 2.0, 0.0);
        imp.SetCalibConstants(cc);
        EXPECT_FALSE(imp.Calibrate(c.vecRaw, c.vecMass));
        // A refusal keeps the previous constants and the ready status.
        EXPECT_EQ(imp.GetConstants(), cc);
        EXPECT_TRUE(imp.GetCalibrationStatus());
        EXPECT_EQ(imp.GetCalibrationError(), c.nExpectedError);
    }

    // On a strategy that was never calibrated, a refusal leaves the status false and the
    // not-initialised code in place.
    CCorvaneCalibImp fresh;
    EXPECT_FALSE(fresh.Calibrate(std::vector<double>{100.0}, std::vector<double>{1000.0}));
    EXPECT_FALSE(fresh.GetCalibrationStatus());
    EXPECT_EQ(fresh.GetCalibrationError(), kCalibNotInitialised);
}

TEST(CorvaneCalibrate, CurvatureAgainstThePositiveSlopeIsDropped)
{
    CCorvaneCalibImp imp;
    // The masses follow 1 + 2r - 1e-4 r², whose negative curvature opposes the positive slope.
    std::vector<double> vecRaw{100.0, 200.0, 300.0, 400.0};
    std::vector<double> vecMass;
    for (double dRaw : vecRaw)
        vecMass.push_back(1.0 + 2.0 * dRaw - 1e-4 * dRaw * dRaw);
    ASSERT_TRUE(imp.Calibrate(vecRaw, vecMass));
    // Only c2 is zeroed; c1 and c0 keep the values of the quadratic fit rather than being refitted
    // as a line.
    EXPECT_EQ(imp.GetConstants().c2, 0.0);
    EXPECT_NEAR(imp.GetConstants().c1, 2.0, 1e-12); // the parabola's own terms stay
    EXPECT_NEAR(imp.GetConstants().c0, 1.0, 1e-9);
}

TEST(CorvaneCalibrate, FitsInstrumentScaleRawValuesToFullPrecision)
{
    // Raw values around 1e5 and masses around 1e3: a naive normal-equation fit loses most digits.
    const double dC0 = 3.5, dC1 = 0.0098, dC2 = 1.2e-8;
    std::vector<double> vecRaw, vecMass;
    for (int k = 0; k < 25; ++k) {
        // Raw values run from 1e5 to about 196071, spaced unevenly by the 0.123 k² term.
        const double dRaw = 100000.0 + 4000.0 * k + 0.123 * k * k;
        vecRaw.push_back(dRaw);
        vecMass.push_back(dC0 + dC1 * dRaw + dC2 * dRaw * dRaw);
    }
    CCorvaneCalibImp imp;
    // Mode 2 is set before fitting, and with it Calibrate must recover the curvature to one part
    // in a million.
    imp.SetMainCalibConstants(0.0, 0.0, 0.0, 2);
    ASSERT_TRUE(imp.Calibrate(vecRaw, vecMass));
    for (std::size_t k = 0; k < vecRaw.size(); ++k)
        EXPECT_NEAR(imp.RawToMass(vecRaw[k]), vecMass[k], 1e-9 * vecMass[k]);
    EXPECT_NEAR(imp.GetConstants().c2, dC2, 1e-6 * dC2);
}

TEST(CorvaneCalibrate, ReferenceMassesPassThroughThePreciseMassCorrection)
{
    CCorvaneCalibImp imp;
    CCorvaneCalibrationConstants cc = CorvaneConstants(0.0, 1.0, 0.0);
    cc.m_vecPreciseMassCoeffs = {0.5}; // mass = precise mass + 0.5 inside [100, 3000]
    cc.m_dMassRangeLow = 100.0;
    cc.m_dMassRangeHigh = 3000.0;
    imp.SetCalibConstants(cc);
    // After the correction, the reference masses 1000 and 2000 are fitted as 1000.5 and 2000.5,
    // giving c0 0.5 and c1 1, without m_bPreciseMass being set here.
    ASSERT_TRUE(imp.Calibrate(std::vector<double>{1000.0, 2000.0}, std::vector<double>{1000.0, 2000.0}));
    EXPECT_DOUBLE_EQ(imp.GetConstants().c0, 0.5);
    EXPECT_DOUBLE_EQ(imp.GetConstants().c1, 1.0);
}

// ---- constants management

TEST(CorvaneConstants, SaveRestoreAndSwitchMoveWholeRecords)
{
    CCorvaneCalibImp imp;
    const auto first = CorvaneConstants(1.0, 2.0, 0.0, 10.0, 20.0);
    auto second = CorvaneConstants(3.0, 4.0, 5.0, 6.0, 7.0);
    second.m_vecPreciseMassCoeffs = {1.0, 2.0};
    second.m_nAuxiliary = 9;
    imp.SetCalibConstants(first);
    // Save copies the current record to the saved slot; setting constants afterwards replaces only
    // the current record.
    imp.SaveCalibConstants();
    imp.SetCalibConstants(second);
    CCorvaneCalibrationConstants current, saved;
    imp.GetCalibConstants(current);
    imp.GetSavedCalibConstants(saved);
    EXPECT_EQ(current, second);
    EXPECT_EQ(saved, first);

    // Switch swaps the two records whole, including the auxiliary field and the coefficient
    // vector.
    imp.SwitchCalibConstants();
    imp.GetCalibConstants(current);
    imp.GetSavedCalibConstants(saved);
    EXPECT_EQ(current, first);
    EXPECT_EQ(saved, second);

    imp.SetCalibrationError(kCalibNotInitialised);
    // Restore installs the saved record, which is second after the swap, and resets the code to
    // kCalibOk even from not-initialised.
    EXPECT_EQ(imp.RestoreCalibConstants(), kCalibOk);
    EXPECT_EQ(imp.GetConstants(), second);
    EXPECT_EQ(imp.GetCalibrationError(), kCalibOk);
}

TEST(CorvaneConstants, SetMainConstantsAcceptsModesZeroToTwo)
{
    for (int nMode : {-1, 0, 1, 2, 3}) {
        SCOPED_TRACE(nMode);
        CCorvaneCalibImp imp;
        imp.SetCalibConstants(CorvaneConstants(1.0, 2.0, 3.0));
        // The mode passed in is returned whether or not it is accepted.
        EXPECT_EQ(imp.SetMainCalibConstants(4.0, 5.0, 6.0, nMode), nMode);
        double dC0, dC1, dC2;
        int nGot;
        imp.GetMainCalibConstants(dC0, dC1, dC2, nGot);
        const bool bAccepted = nMode >= 0 && nMode <= 2;
        // A rejected mode leaves the old constants, reports kDefaultCalibMode and sets
        // kCalibInvalidMode.
        EXPECT_EQ(dC0, bAccepted ? 4.0 : 1.0);
        EXPECT_EQ(dC2, bAccepted ? 6.0 : 3.0);
        EXPECT_EQ(nGot, bAccepted ? nMode : CCalibrationConstants::kDefaultCalibMode);
        EXPECT_EQ(imp.GetCalibrationError(), bAccepted ? kCalibOk : kCalibInvalidMode);
    }
}

TEST(CorvaneConstants, CloneCopiesConstantsStateAndCorrection)
{
    CCorvaneCalibImp imp;
    CCorvaneCalibrationConstants cc = CorvaneConstants(0.0, 1.0, 0.0, 0.0, 1.0);
    cc.m_vecPreciseMassCoeffs = {0.5};
    cc.m_dMassRangeLow = 100.0;
    cc.m_dMassRangeHigh = 3000.0;
    cc.m_bPreciseMass = true;
    imp.SetCalibConstants(cc);
    imp.SetIndexOffset(4);
    // The clone is taken before the original's constants change, and it must keep the offset, the
    // status and the correction.
    auto pClone = imp.Clone();
    imp.SetCalibConstants(CorvaneConstants(0.0, 2.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(pClone->GetIndexOffset(), 4);
    EXPECT_TRUE(pClone->GetCalibrationStatus());
    // Raw 1000 is mass 1000 on the unit line; with m_bPreciseMass set, RawToMass returns the
    // precise mass 1000 - 0.5 = 999.5.
    EXPECT_NEAR(pClone->RawToMass(1000.0), 999.5, 1e-9);
}

// ---- precise-mass correction

TEST(CorvanePreciseMass, CorrectionAppliesInsideItsDomainOnly)
{
    CCorvaneCalibrationConstants cc = CorvaneConstants(0.0, 1.0, 0.0, 0.0, 1.0);
    cc.m_vecPreciseMassCoeffs = {0.0, 1e-4}; // mass = precise mass * 1.0001
    cc.m_dMassRangeLow = 100.0;
    cc.m_dMassRangeHigh = 3000.0;
    cc.m_bPreciseMass = true;
    CCalibrator cal = ReadyCorvane(cc);
    struct SCase
    {
        double dRaw;
        double dMass;
    };
    // Inside [100, 3000], raw 1000.1 is mass 1000.1, and its precise mass is 1000.1 / 1.0001 =
    // 1000. At 50 and 5000 the correction is skipped.
    for (const SCase& c : {SCase{1000.1, 1000.0}, SCase{2000.2, 2000.0}, SCase{50.0, 50.0}, SCase{5000.0, 5000.0}}) {
        SCOPED_TRACE(c.dRaw);
        EXPECT_NEAR(cal.RawToMass(c.dRaw), c.dMass, 1e-9);
        EXPECT_NEAR(cal.MassToRaw(c.dMass), c.dRaw, 1e-9);
    }
    EXPECT_NEAR(cal.PreciseMassToMass(1000.0), 1000.1, 1e-9);
    EXPECT_NEAR(cal.MassToPreciseMass(1000.1), 1000.0, 1e-9);
}

TEST(CorvanePreciseMass, CorrectionBeyondTheSearchWidthIsLeftOut)
{
    CCorvaneCalibrationConstants cc = CorvaneConstants(0.0, 1.0, 0.0, 0.0, 1.0);
    cc.m_vecPreciseMassCoeffs = {5.0}; // shifts by more than the search half width of 1
    cc.m_dMassRangeLow = 100.0;
    cc.m_dMassRangeHigh = 3000.0;
    CCalibrator cal = ReadyCorvane(cc);
    // The inverse finds no precise mass within its search width and returns its input, while the
    // forward direction adds the full shift: 995 + 5 = 1000.
    EXPECT_EQ(cal.MassToPreciseMass(1000.0), 1000.0);
    EXPECT_EQ(cal.PreciseMassToMass(995.0), 1000.0);
}

TEST(CorvanePreciseMass, ConstantsWithoutCoefficientsKeepTheInstalledCorrection)
{
    CCorvaneCalibrationConstants cc = CorvaneConstants(0.0, 1.0, 0.0, 0.0, 1.0);
    cc.m_vecPreciseMassCoeffs = {0.5};
    cc.m_dMassRangeLow = 100.0;
    cc.m_dMassRangeHigh = 3000.0;
    CCalibrator cal = ReadyCorvane(cc);
    cc.m_vecPreciseMassCoeffs.clear();
    cc.m_dMassRangeHigh = 1500.0; // the domain does follow the constants
    // Constants with no coefficients keep the installed 0.5 shift, but the new high bound of 1500
    // puts 2000 outside the domain.
    cal.SetCalibConstants(cc);
    EXPECT_EQ(cal.PreciseMassToMass(1000.0), 1000.5);
    EXPECT_EQ(cal.PreciseMassToMass(2000.0), 2000.0);
}
