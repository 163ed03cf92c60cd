/*
 * Reduces one spectrum's m/z and intensity arrays to a point count, total intensity and base peak
 * in a single pass.
 */
#include "query/SpectrumSummary.h"

#include <algorithm>

namespace ZENIT::QUERY {

SSpectrumSummary SummarizeSpectrum(std::span<const double> spanMz, std::span<const double> spanIntensity) noexcept {
  SSpectrumSummary summary;
  const size_t nPoints = std::min(spanMz.size(), spanIntensity.size());
  summary.nPoints = static_cast<int64_t>(nPoints);
  size_t nBase = nPoints;
  double dTotal = 0.0;
  for (size_t i = 0; i < nPoints; ++i) {
    dTotal += spanIntensity[i];
    // nBase == nPoints marks "none yet", so the first point seeds it. Strict > keeps the earliest
    // of equal maxima: for intensities 5, 9, 9 the base peak is point 1.
    if (nBase == nPoints || spanIntensity[i] > spanIntensity[nBase]) nBase = i;
  }
  summary.dTotalIonCurrent = dTotal;
  // With no points nBase stays nPoints, and the base peak fields keep their 0.
  if (nBase < nPoints) {
    summary.dBasePeakMz = spanMz[nBase];
    summary.dBasePeakIntensity = spanIntensity[nBase];
  }
  return summary;
}

}  // namespace ZENIT::QUERY
