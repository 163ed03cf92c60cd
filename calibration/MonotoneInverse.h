#pragma once

#include <cmath>

namespace ZENIT::VNK {

// Narrows [dLow, dHigh], over which f - dTarget changes sign (dGLow is its value at dLow), by
// bisection to a point within an ulp or two of a root. 200 halvings take any finite bracket
// below one unit in the last place.
template <class TFunction>
double BisectSignChange(TFunction f, double dTarget, double dLow, double dGLow, double dHigh)
{
    constexpr int kMaxBisection = 200;
    for (int i = 0; i < kMaxBisection; ++i) {
        const double dMid = dLow + 0.5 * (dHigh - dLow);
        if (dMid <= dLow || dMid >= dHigh)
            break;
        const double dGMid = f(dMid) - dTarget;
        if (dGMid == 0.0)
            return dMid;
        if ((dGMid < 0.0) == (dGLow < 0.0)) {
            dLow = dMid;
            dGLow = dGMid;
        } else {
            dHigh = dMid;
        }
    }
    return dLow + 0.5 * (dHigh - dLow);
}

// Solves f(x) = dTarget for x >= dLower, starting near dGuess. The search first widens a
// bracket around the guess (doubling its step) until f - dTarget changes sign, then bisects it,
// so it never diverges on a function that is not monotone and stops after a bounded number of
// evaluations. Returns false (dResult unchanged) when no sign change is found.
template <class TFunction>
bool SolveNear(TFunction f, double dTarget, double dGuess, double dLower, double& dResult)
{
    constexpr int kMaxWidening = 80;
    constexpr double kRelativeFirstStep = 1e-6;
    constexpr double kAbsoluteFirstStep = 1e-9;

    if (!std::isfinite(dTarget) || !std::isfinite(dGuess))
        return false;
    double dX0 = dGuess < dLower ? dLower : dGuess;
    const double dG0 = f(dX0) - dTarget;
    if (dG0 == 0.0) {
        dResult = dX0;
        return true;
    }
    if (std::isnan(dG0))
        return false;

    double dStep = std::fmax(std::fabs(dX0) * kRelativeFirstStep, kAbsoluteFirstStep);
    double dLow = 0.0;
    double dHigh = 0.0;
    double dGLow = 0.0;
    bool bBracketed = false;
    for (int i = 0; i < kMaxWidening && !bBracketed && std::isfinite(dStep); ++i, dStep *= 2.0) {
        const double dUp = dX0 + dStep;
        const double dGUp = f(dUp) - dTarget;
        if (dGUp == 0.0) {
            dResult = dUp;
            return true;
        }
        if ((dGUp < 0.0) != (dG0 < 0.0) && !std::isnan(dGUp)) {
            dLow = dX0;
            dGLow = dG0;
            dHigh = dUp;
            bBracketed = true;
            break;
        }
        const double dDown = std::fmax(dX0 - dStep, dLower);
        if (dDown < dX0) {
            const double dGDown = f(dDown) - dTarget;
            if (dGDown == 0.0) {
                dResult = dDown;
                return true;
            }
            if ((dGDown < 0.0) != (dG0 < 0.0) && !std::isnan(dGDown)) {
                dLow = dDown;
                dGLow = dGDown;
                dHigh = dX0;
                bBracketed = true;
            }
        }
    }
    if (!bBracketed)
        return false;
    dResult = BisectSignChange(f, dTarget, dLow, dGLow, dHigh);
    return true;
}

} // namespace ZENIT::VNK
