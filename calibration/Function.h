#pragma once

#include <vector>

namespace ZENIT::VNK {

// c[0] + c[1]*x + c[2]*x^2 + ... by Horner's rule; 0 for no coefficients.
double EvaluatePolynomial(const std::vector<double>& vecCoeffs, double dX);

// A one-dimensional function over a closed domain [low, high]. Kind 5 (the only kind) is the
// polynomial c[0] + c[1]*x + c[2]*x^2 + ... with the coefficients in ascending powers. Value
// evaluates anywhere; callers keep to the domain. FindRoot never leaves the bracket it is given
// and stops after a fixed number of steps, so it is safe on any coefficients.
class CFunction
{
public:
    static constexpr int kKindPolynomial = 5;

    // Throws std::invalid_argument for another kind, a domain that is not two values or an
    // empty coefficient vector.
    CFunction(int nKind, const std::vector<double>& vecDomain, const std::vector<double>& vecCoeffs);

    int GetKind() const { return kKindPolynomial; }
    double GetDomainLow() const { return m_dLow; }
    double GetDomainHigh() const { return m_dHigh; }
    const std::vector<double>& GetCoefficients() const { return m_vecCoeffs; }

    double Value(double dX) const;

    // Looks for x in [dLow, dHigh] with Value(x) == dTarget. Succeeds only when Value - dTarget
    // changes sign over the bracket (or vanishes at an end); then dRoot is within a few units in
    // the last place of a root. On failure dRoot is left unchanged.
    bool FindRoot(double dTarget, double dLow, double dHigh, double& dRoot) const;

private:
    double m_dLow;
    double m_dHigh;
    std::vector<double> m_vecCoeffs;
};

} // namespace ZENIT::VNK
