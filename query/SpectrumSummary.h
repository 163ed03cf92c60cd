#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ZENIT::QUERY {

// What one spectrum's arrays add up to. The total is the intensities added from 0.0 in stored
// order (the access layer stores points in ascending m/z), so a plain loop over the same array
// gives the same bits. The base peak is the first point of the highest intensity; with no
// points every field is 0.
struct SSpectrumSummary {
  int64_t nPoints = 0;
  double dTotalIonCurrent = 0;
  double dBasePeakMz = 0;
  double dBasePeakIntensity = 0;
};

// Arrays of different lengths are taken as long as the shorter one.
SSpectrumSummary SummarizeSpectrum(std::span<const double> spanMz, std::span<const double> spanIntensity) noexcept;

}  // namespace ZENIT::QUERY
