#include "report/ProfileDownsampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZENIT::REPORT {

namespace {

// Ends and turning points. A plateau is one turning point at its first point: what matters to
// the drawn curve is where the direction changes.
std::vector<size_t> TurningPoints(const std::vector<double>& vecIntensity) {
  const size_t nPoints = vecIntensity.size();
  std::vector<size_t> vecKept;
  if (nPoints == 0) return vecKept;
  vecKept.push_back(0);
  int nLastDirection = 0;  // +1 rising, -1 falling, 0 none yet
  size_t nLastChange = 0;  // first point of the current level
  for (size_t i = 1; i < nPoints; ++i) {
    const double dStep = vecIntensity[i] - vecIntensity[i - 1];
    if (dStep == 0) continue;
    const int nDirection = dStep > 0 ? 1 : -1;
    if (nLastDirection != 0 && nDirection != nLastDirection && vecKept.back() != nLastChange)
      vecKept.push_back(nLastChange);
    nLastDirection = nDirection;
    nLastChange = i;
  }
  if (vecKept.back() != nPoints - 1) vecKept.push_back(nPoints - 1);
  return vecKept;
}

}  // namespace

std::vector<size_t> ProfilePointsToDraw(const std::vector<double>& vecMz, const std::vector<double>& vecIntensity,
                                        size_t nBudget) {
  std::vector<size_t> vecTurning = TurningPoints(vecIntensity);
  if (vecTurning.size() <= std::max<size_t>(nBudget, 2)) return vecTurning;

  // Too many even so: the highest and lowest turning point of each m/z bucket. A bucket number
  // never goes down along the profile, so masses out of order or not finite (a damaged
  // calibration) join the bucket before them and the budget holds whatever the masses are.
  const size_t nBuckets = std::max<size_t>(nBudget / 2, 1);
  double dLow = std::numeric_limits<double>::infinity(), dHigh = -dLow;
  for (size_t i : vecTurning) {
    if (!std::isfinite(vecMz[i])) continue;
    dLow = std::min(dLow, vecMz[i]);
    dHigh = std::max(dHigh, vecMz[i]);
  }
  const double dWidth = dHigh > dLow && std::isfinite(dHigh - dLow) ? (dHigh - dLow) / static_cast<double>(nBuckets) : 1.0;
  std::vector<size_t> vecKept;
  vecKept.reserve(nBudget + 2);
  size_t nBucket = 0, nHighest = 0, nLowest = 0;
  bool bFirst = true;
  auto keepBucket = [&] {
    vecKept.push_back(std::min(nHighest, nLowest));
    if (nHighest != nLowest) vecKept.push_back(std::max(nHighest, nLowest));
  };
  for (size_t i : vecTurning) {
    const double dPosition = (vecMz[i] - dLow) / dWidth;
    size_t nThis = nBucket;
    if (std::isfinite(dPosition) && dPosition > static_cast<double>(nBucket))
      nThis = dPosition >= static_cast<double>(nBuckets - 1) ? nBuckets - 1 : static_cast<size_t>(dPosition);
    if (bFirst || nThis != nBucket) {
      if (!bFirst) keepBucket();
      bFirst = false;
      nBucket = nThis;
      nHighest = nLowest = i;
    }
    if (vecIntensity[i] > vecIntensity[nHighest]) nHighest = i;
    if (vecIntensity[i] < vecIntensity[nLowest]) nLowest = i;
  }
  keepBucket();
  return vecKept;
}

}  // namespace ZENIT::REPORT
