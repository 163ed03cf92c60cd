#include "tools/report/ProfileDownsampling.h"

#include <algorithm>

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

  // Too many even so: the highest and lowest turning point of each m/z bucket.
  const size_t nBuckets = std::max<size_t>(nBudget / 2, 1);
  const double dLow = vecMz[vecTurning.front()], dHigh = vecMz[vecTurning.back()];
  const double dWidth = dHigh > dLow ? (dHigh - dLow) / static_cast<double>(nBuckets) : 1.0;
  std::vector<size_t> vecKept;
  vecKept.reserve(nBudget + 2);
  size_t nBucketStart = 0;
  while (nBucketStart < vecTurning.size()) {
    const double dStart = vecMz[vecTurning[nBucketStart]];
    const size_t nBucket = std::min(static_cast<size_t>((dStart - dLow) / dWidth), nBuckets - 1);
    const double dEnd = nBucket + 1 == nBuckets ? dHigh : dLow + dWidth * static_cast<double>(nBucket + 1);
    size_t nHighest = nBucketStart, nLowest = nBucketStart, nNext = nBucketStart;
    for (; nNext < vecTurning.size() && (vecMz[vecTurning[nNext]] < dEnd || nBucket + 1 == nBuckets); ++nNext) {
      if (vecIntensity[vecTurning[nNext]] > vecIntensity[vecTurning[nHighest]]) nHighest = nNext;
      if (vecIntensity[vecTurning[nNext]] < vecIntensity[vecTurning[nLowest]]) nLowest = nNext;
    }
    if (nNext == nBucketStart) ++nNext;  // a point exactly on a bucket's end opens the next bucket
    vecKept.push_back(vecTurning[std::min(nHighest, nLowest)]);
    if (nHighest != nLowest) vecKept.push_back(vecTurning[std::max(nHighest, nLowest)]);
    nBucketStart = nNext;
  }
  return vecKept;
}

}  // namespace ZENIT::REPORT
