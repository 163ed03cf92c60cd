/*
 * Checks CFunction in its polynomial kind: evaluation with coefficients in ascending powers, the
 * stored domain, constructor refusals, and FindRoot. FindRoot must stay within its bracket and
 * must report failure without writing the result.
 */
#include "calibration/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

using ZENIT::VNK::CFunction;

TEST(PolynomialFunction, EvaluatesCoefficientsInAscendingPowers)
{
    const CFunction f(CFunction::kKindPolynomial, {0.0, 10.0}, {1.0, -2.0, 0.5});
    EXPECT_EQ(f.Value(0.0), 1.0);
    EXPECT_EQ(f.Value(2.0), 1.0 - 4.0 + 2.0);
    EXPECT_EQ(f.Value(4.0), 1.0 - 8.0 + 8.0);
    EXPECT_EQ(f.GetDomainLow(), 0.0);
    EXPECT_EQ(f.GetDomainHigh(), 10.0);
}

TEST(PolynomialFunction, RefusesWhatItCannotRepresent)
{
    // An unrecognised kind 4, a domain with only one end and an empty coefficient list each throw
    // std::invalid_argument.
    EXPECT_THROW(CFunction(4, {0.0, 1.0}, {1.0}), std::invalid_argument);
    EXPECT_THROW(CFunction(CFunction::kKindPolynomial, {0.0}, {1.0}), std::invalid_argument);
    EXPECT_THROW(CFunction(CFunction::kKindPolynomial, {0.0, 1.0}, {}), std::invalid_argument);
}

TEST(PolynomialFunction, FindsTheRootInsideABracketThatChangesSign)
{
    const CFunction f(CFunction::kKindPolynomial, {0.0, 3000.0}, {0.3, 1.0001, 2e-7});
    for (double dX : {100.0, 999.123, 2999.0}) {
        SCOPED_TRACE(dX);
        const double dTarget = f.Value(dX);
        double dRoot = -1.0;
        ASSERT_TRUE(f.FindRoot(dTarget, dX - 1.0, dX + 1.0, dRoot));
        // The tolerance works out to 1.6e-15 relative, and the root must also lie inside its
        // bracket of plus or minus 1.
        EXPECT_NEAR(dRoot, dX, 4e-16 * dX * 4);
        EXPECT_GE(dRoot, dX - 1.0);
        EXPECT_LE(dRoot, dX + 1.0);
    }
    double dRoot = -1.0;
    ASSERT_TRUE(f.FindRoot(f.Value(5.0), 5.0, 6.0, dRoot)); // root on the bracket's end
    EXPECT_EQ(dRoot, 5.0);
}

TEST(PolynomialFunction, ReportsFailureWithoutTouchingTheResult)
{
    const CFunction parabola(CFunction::kKindPolynomial, {-10.0, 10.0}, {0.0, 0.0, 1.0});
    double dRoot = 42.0;
    EXPECT_FALSE(parabola.FindRoot(-1.0, -2.0, 2.0, dRoot)); // no real root
    EXPECT_FALSE(parabola.FindRoot(1.0, -2.0, 2.0, dRoot));  // two roots, no sign change
    EXPECT_FALSE(parabola.FindRoot(1.0, 2.0, -2.0, dRoot));  // reversed bracket
    // A NaN target also fails rather than producing a root.
    EXPECT_FALSE(parabola.FindRoot(std::nan(""), 0.0, 2.0, dRoot));
    EXPECT_EQ(dRoot, 42.0);
}
