#pragma once

#include <climits>
#include <cmath>

namespace ZENIT::VNK {

// Truncates toward zero into the int range. Raw values far outside the calibrated range (or not
// numbers at all) must not turn into undefined conversions: they saturate at the int limits,
// and NaN gives 0.
inline int TruncateToIndex(double dValue)
{
    if (std::isnan(dValue))
        return 0;
    if (dValue >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (dValue <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(dValue);
}

// a - b, saturated to the int range.
inline int SaturatingSubtract(int nA, int nB)
{
    const long long llDiff = static_cast<long long>(nA) - static_cast<long long>(nB);
    if (llDiff > INT_MAX)
        return INT_MAX;
    if (llDiff < INT_MIN)
        return INT_MIN;
    return static_cast<int>(llDiff);
}

} // namespace ZENIT::VNK
