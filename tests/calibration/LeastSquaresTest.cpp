/*
 * Checks the least-squares helpers: exact recovery of a line, the least-squares line through
 * symmetric scatter, and a noisy parabola at instrument scale against an extended-precision
 * reference. It also runs a table of undetermined or non-finite inputs that FitPolynomial must
 * refuse without touching its output.
 */
#include "calibration/LeastSquares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace ZENIT::VNK;

namespace {

// Reference least-squares solution by Cramer's rule on centred normal equations in long double.
void ReferenceQuadratic(const std::vector<double>& vecX, const std::vector<double>& vecY, long double out[3])
{
    // Centring on the mean keeps the power sums smaller, which limits cancellation in the
    // determinants; the result is mapped back to powers of x at the end.
    long double dMean = 0;
    for (double d : vecX)
        dMean += d;
    dMean /= vecX.size();
    long double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};
    // After this loop, s[k] holds the sum of u^k for k from 0 to 4 and t[k] the sum of u^k * y for
    // k from 0 to 2: the entries of the normal equations.
    for (std::size_t i = 0; i < vecX.size(); ++i) {
        const long double u = vecX[i] - dMean;
        long double p = 1;
        for (int k = 0; k < 5; ++k) {
            s[k] += p;
            if (k < 3)
                t[k] += p * vecY[i];
            p *= u;
        }
    }
    auto det3 = [](long double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    long double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    const long double d = det3(m);
    long double b[3];
    // Cramer's rule: coefficient c is the determinant with column c replaced by t, divided by the
    // full determinant.
    for (int c = 0; c < 3; ++c) {
        long double mc[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                mc[r][k] = k == c ? t[r] : m[r][k];
        b[c] = det3(mc) / d;
    }
    // Expanding b0 + b1 (x - mean) + b2 (x - mean)^2 gives the coefficients of 1, x and x^2.
    out[0] = b[0] - b[1] * dMean + b[2] * dMean * dMean;
    out[1] = b[1] - 2 * b[2] * dMean;
    out[2] = b[2];
}

} // namespace

TEST(LeastSquares, LineThroughExactPointsIsRecovered)
{
    double dIntercept = 0.0, dSlope = 0.0;
    ASSERT_TRUE(DoLinearRegression({1.0, 2.0, 3.0, 4.0}, {3.0, 5.0, 7.0, 9.0}, dIntercept, dSlope));
    EXPECT_NEAR(dIntercept, 1.0, 1e-14);
    EXPECT_NEAR(dSlope, 2.0, 1e-14);
}

TEST(LeastSquares, LineMinimisesSquaredResiduals)
{
    // Symmetric scatter around y = 10 + 0.5 x: the fit is that line exactly.
    double dIntercept = 0.0, dSlope = 0.0;
    ASSERT_TRUE(DoLinearRegression({0.0, 0.0, 10.0, 10.0}, {9.0, 11.0, 14.0, 16.0}, dIntercept, dSlope));
    EXPECT_NEAR(dIntercept, 10.0, 1e-13);
    EXPECT_NEAR(dSlope, 0.5, 1e-14);
}

TEST(LeastSquares, ParabolaOnInstrumentScaleMatchesExtendedPrecisionReference)
{
    // The fixed seed makes the noise, and so the test, reproducible.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> vecX, vecY;
    for (int k = 0; k < 40; ++k) {
        // 40 abscissae from 100000 to 197500, where x^2 reaches about 3.9e10, which makes the fit
        // sensitive to rounding.
        const double dX = 100000.0 + 2500.0 * k;
        vecX.push_back(dX);
        vecY.push_back(2.0 + 0.0097 * dX + 1.5e-8 * dX * dX + noise(rng));
    }
    double dC0 = 0.0, dC1 = 0.0, dC2 = 0.0;
    ASSERT_TRUE(DoQuadraticRegression(vecX, vecY, dC0, dC1, dC2));
    long double ref[3];
    ReferenceQuadratic(vecX, vecY, ref);
    for (double dX : vecX) {
        const long double dFit = dC0 + dC1 * dX + dC2 * dX * dX;
        const long double dRef = ref[0] + ref[1] * dX + ref[2] * dX * dX;
        // The fitted curves are compared at the data points to 1e-9 relative, and c2 is also
        // checked to 1e-7.
        EXPECT_NEAR(static_cast<double>(dFit), static_cast<double>(dRef), 1e-9 * static_cast<double>(dRef));
    }
    EXPECT_NEAR(dC2, static_cast<double>(ref[2]), 1e-7 * std::fabs(static_cast<double>(ref[2])));
}

TEST(LeastSquares, UndeterminedFitsFailAndLeaveOutputsAlone)
{
    struct SCase
    {
        const char* szName;
        std::vector<double> vecX;
        std::vector<double> vecY;
        int nDegree;
    };
    const SCase cases[] = {
        {"NoPoints", {}, {}, 1},
        {"FewerPointsThanCoefficients", {1.0, 2.0}, {1.0, 2.0}, 2},
        {"OneAbscissa", {5.0, 5.0, 5.0}, {1.0, 2.0, 3.0}, 1},
        {"TwoAbscissaeForAParabola", {1.0, 2.0, 2.0, 1.0}, {1.0, 2.0, 3.0, 4.0}, 2},
        {"SizesDiffer", {1.0, 2.0, 3.0}, {1.0, 2.0}, 1},
        {"NotFinite", {1.0, INFINITY, 3.0}, {1.0, 2.0, 3.0}, 1},
        {"NotANumber", {1.0, 2.0, 3.0}, {1.0, NAN, 3.0}, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        // A failed fit must leave this sentinel 42 in place.
        std::vector<double> vecCoeffs{42.0};
        // The cases fail for too few points, too few distinct abscissae for the degree, unequal
        // sizes, or non-finite values.
        EXPECT_FALSE(FitPolynomial(c.vecX, c.vecY, c.nDegree, vecCoeffs));
        EXPECT_EQ(vecCoeffs, std::vector<double>{42.0});
    }
}
