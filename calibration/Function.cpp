/*
 * Builds polynomial functions over a closed domain, evaluates them by Horner's rule and inverts
 * them on a bracket by bisection.
 */
#include "calibration/Function.h"

#include "calibration/MonotoneInverse.h"

#include <cmath>
#include <stdexcept>

namespace ZENIT::VNK {

CFunction::CFunction(int nKind, const std::vector<double>& vecDomain, const std::vector<double>& vecCoeffs)
    : m_dLow(0.0), m_dHigh(0.0), m_vecCoeffs(vecCoeffs)
{
    if (nKind != kKindPolynomial)
        throw std::invalid_argument("CFunction: unsupported kind");
    if (vecDomain.size() != 2)
        throw std::invalid_argument("CFunction: the domain needs two values");
    if (vecCoeffs.empty())
        throw std::invalid_argument("CFunction: no coefficients");
    m_dLow = vecDomain[0];
    m_dHigh = vecDomain[1];
}

double EvaluatePolynomial(const std::vector<double>& vecCoeffs, double dX)
{
    double dSum = 0.0;
    // Highest power first: for coefficients {1, 2, 3} at x = 2, the sum goes 3, then 3*2+2 = 8,
    // then 8*2+1 = 17.
    for (auto it = vecCoeffs.rbegin(); it != vecCoeffs.rend(); ++it)
        dSum = dSum * dX + *it;
    return dSum;
}

double CFunction::Value(double dX) const
{
    return EvaluatePolynomial(m_vecCoeffs, dX);
}

bool CFunction::FindRoot(double dTarget, double dLow, double dHigh, double& dRoot) const
{
    // The negated test also rejects a NaN bound.
    if (!(dLow <= dHigh))
        return false;
    const double dFLow = Value(dLow) - dTarget;
    const double dFHigh = Value(dHigh) - dTarget;
    // An exact zero at an end is returned before the sign test, which counts 0 as non-negative.
    if (dFLow == 0.0) {
        dRoot = dLow;
        return true;
    }
    if (dFHigh == 0.0) {
        dRoot = dHigh;
        return true;
    }
    // Both ends on one side of the target, or a NaN, means no bracketed root, and dRoot stays
    // unchanged.
    if (std::isnan(dFLow) || std::isnan(dFHigh) || (dFLow < 0.0) == (dFHigh < 0.0))
        return false;
    dRoot = BisectSignChange([this](double dX) { return Value(dX); }, dTarget, dLow, dFLow, dHigh);
    return true;
}

} // namespace ZENIT::VNK
