#include "calibration/Function.h"

#include <cmath>
#include <stdexcept>

namespace ZENIT::VNK {

namespace {

// Bisection halves the bracket per step; 200 steps take any finite double bracket below one
// unit in the last place.
constexpr int kMaxRootSteps = 200;

} // namespace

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
    if (!(dLow <= dHigh))
        return false;
    double dFLow = Value(dLow) - dTarget;
    const double dFHigh = Value(dHigh) - dTarget;
    if (dFLow == 0.0) {
        dRoot = dLow;
        return true;
    }
    if (dFHigh == 0.0) {
        dRoot = dHigh;
        return true;
    }
    if (std::isnan(dFLow) || std::isnan(dFHigh) || (dFLow < 0.0) == (dFHigh < 0.0))
        return false;
    for (int nStep = 0; nStep < kMaxRootSteps; ++nStep) {
        const double dMid = dLow + 0.5 * (dHigh - dLow);
        if (dMid <= dLow || dMid >= dHigh)
            break;
        const double dFMid = Value(dMid) - dTarget;
        if (dFMid == 0.0) {
            dRoot = dMid;
            return true;
        }
        if ((dFMid < 0.0) == (dFLow < 0.0)) {
            dLow = dMid;
            dFLow = dFMid;
        } else {
            dHigh = dMid;
        }
    }
    dRoot = dLow + 0.5 * (dHigh - dLow);
    return true;
}

} // namespace ZENIT::VNK
