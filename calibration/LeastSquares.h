#pragma once

#include <vector>

namespace ZENIT::VNK {

// Ordinary least-squares polynomial fits used to calibrate from reference points. The fits
// centre and scale the abscissae before a Householder QR step, so raw values far from zero
// (1e5 and more) keep their full precision. Each returns false, leaving its outputs unchanged,
// when the points do not determine the coefficients (too few distinct abscissae, sizes that
// differ, or values that are not finite).

// vecCoeffs receives nDegree + 1 coefficients in ascending powers of x.
bool FitPolynomial(const std::vector<double>& vecX, const std::vector<double>& vecY, int nDegree,
                   std::vector<double>& vecCoeffs);

// y = dIntercept + dSlope * x.
bool DoLinearRegression(const std::vector<double>& vecX, const std::vector<double>& vecY, double& dIntercept,
                        double& dSlope);

// y = dC0 + dC1 * x + dC2 * x^2.
bool DoQuadraticRegression(const std::vector<double>& vecX, const std::vector<double>& vecY, double& dC0,
                           double& dC1, double& dC2);

} // namespace ZENIT::VNK
