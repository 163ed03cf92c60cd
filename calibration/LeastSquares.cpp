#include "calibration/LeastSquares.h"

#include <cmath>
#include <cstddef>

namespace ZENIT::VNK {

namespace {

// A column whose part orthogonal to the earlier ones is below this fraction of its own norm is
// taken as dependent: the abscissae cannot separate that power from the lower ones.
constexpr double kRankTolerance = 1e-10;
constexpr int kMaxDegree = 8;

double Binomial(int n, int k)
{
    double d = 1.0;
    for (int i = 1; i <= k; ++i)
        d = d * (n - k + i) / i;
    return d;
}

} // namespace

bool FitPolynomial(const std::vector<double>& vecX, const std::vector<double>& vecY, int nDegree,
                   std::vector<double>& vecCoeffs)
{
    if (nDegree < 0 || nDegree > kMaxDegree || vecX.size() != vecY.size())
        return false;
    const std::size_t nRows = vecX.size();
    const std::size_t nCols = static_cast<std::size_t>(nDegree) + 1;
    if (nRows < nCols)
        return false;

    double dMean = 0.0;
    for (double dX : vecX)
        dMean += dX;
    dMean /= static_cast<double>(nRows);
    double dScale = 0.0;
    for (double dX : vecX)
        dScale = std::fmax(dScale, std::fabs(dX - dMean));
    if (!std::isfinite(dMean) || !std::isfinite(dScale))
        return false;
    if (dScale == 0.0) {
        if (nDegree > 0)
            return false;
        dScale = 1.0;
    }

    // Column-major design matrix in the centred, scaled abscissa t, and the right-hand side.
    std::vector<double> vecA(nRows * nCols);
    std::vector<double> vecB(vecY);
    for (std::size_t i = 0; i < nRows; ++i) {
        const double dT = (vecX[i] - dMean) / dScale;
        double dPow = 1.0;
        for (std::size_t j = 0; j < nCols; ++j) {
            vecA[j * nRows + i] = dPow;
            dPow *= dT;
        }
    }

    // Householder QR, applying each reflection to the right-hand side as it is formed.
    std::vector<double> vecDiag(nCols);
    for (std::size_t j = 0; j < nCols; ++j) {
        double* pCol = &vecA[j * nRows];
        double dColNorm = 0.0;
        for (std::size_t i = 0; i < nRows; ++i)
            dColNorm = std::hypot(dColNorm, pCol[i]);
        double dNorm = 0.0;
        for (std::size_t i = j; i < nRows; ++i)
            dNorm = std::hypot(dNorm, pCol[i]);
        if (!(dNorm > kRankTolerance * dColNorm))
            return false;
        const double dAlpha = pCol[j] > 0.0 ? -dNorm : dNorm;
        pCol[j] -= dAlpha; // the reflector v is now pCol[j..], with v'v = 2 * dNorm * |v_j|
        const double dVtV = 2.0 * dNorm * std::fabs(pCol[j]);
        auto reflect = [&](double* pTarget) {
            double dDot = 0.0;
            for (std::size_t i = j; i < nRows; ++i)
                dDot += pCol[i] * pTarget[i];
            const double dFactor = 2.0 * dDot / dVtV;
            for (std::size_t i = j; i < nRows; ++i)
                pTarget[i] -= dFactor * pCol[i];
        };
        for (std::size_t k = j + 1; k < nCols; ++k)
            reflect(&vecA[k * nRows]);
        reflect(vecB.data());
        vecDiag[j] = dAlpha;
    }

    // Back substitution for the coefficients in t.
    std::vector<double> vecT(nCols);
    for (std::size_t jj = nCols; jj-- > 0;) {
        double dSum = vecB[jj];
        for (std::size_t k = jj + 1; k < nCols; ++k)
            dSum -= vecA[k * nRows + jj] * vecT[k];
        vecT[jj] = dSum / vecDiag[jj];
    }

    // Expand sum_j t_j ((x - mean) / scale)^j into powers of x.
    std::vector<double> vecOut(nCols, 0.0);
    for (std::size_t j = 0; j < nCols; ++j) {
        const double dTerm = vecT[j] / std::pow(dScale, static_cast<double>(j));
        for (std::size_t k = 0; k <= j; ++k)
            vecOut[k] += dTerm * Binomial(static_cast<int>(j), static_cast<int>(k)) *
                         std::pow(-dMean, static_cast<double>(j - k));
    }
    for (double d : vecOut)
        if (!std::isfinite(d))
            return false;
    vecCoeffs = std::move(vecOut);
    return true;
}

bool DoLinearRegression(const std::vector<double>& vecX, const std::vector<double>& vecY, double& dIntercept,
                        double& dSlope)
{
    std::vector<double> vecCoeffs;
    if (!FitPolynomial(vecX, vecY, 1, vecCoeffs))
        return false;
    dIntercept = vecCoeffs[0];
    dSlope = vecCoeffs[1];
    return true;
}

bool DoQuadraticRegression(const std::vector<double>& vecX, const std::vector<double>& vecY, double& dC0,
                           double& dC1, double& dC2)
{
    std::vector<double> vecCoeffs;
    if (!FitPolynomial(vecX, vecY, 2, vecCoeffs))
        return false;
    dC0 = vecCoeffs[0];
    dC1 = vecCoeffs[1];
    dC2 = vecCoeffs[2];
    return true;
}

} // namespace ZENIT::VNK
