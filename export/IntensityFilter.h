#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ZENIT::EXPORT {

// The points of a spectrum to leave out of a written file, by intensity. Every filter asked for
// applies, in the order of the members: zero-intensity points first (while the neighbours of
// each point are still those the instrument recorded), then the thresholds, then the count.
struct SIntensityFilters {
  // Drop zero-intensity points, except a zero beside a non-zero point: the zeros that bound
  // each peak of a profile stay, so that readers still see where a peak starts and ends.
  bool bDropExtraZeros = false;
  std::optional<double> dMinIntensity;  // keep points of at least this intensity
  // Keep points of at least this fraction (0 < f <= 1) of the spectrum's highest intensity, as
  // read, before any filter.
  std::optional<double> dMinBasePeakFraction;
  // Keep the N most intense points; of equal intensities the lower positions win, so that
  // exactly N remain.
  std::optional<int32_t> nMostIntense;

  bool Any() const noexcept { return bDropExtraZeros || dMinIntensity || dMinBasePeakFraction || nMostIntense; }
};

// Leaves in the two arrays (of equal length) the points the filters keep, in their order.
// vecScratch is working space a caller keeps from spectrum to spectrum. Linear in the points.
// A NaN intensity fails every threshold, counts as the lowest, and is not zero.
void ApplyIntensityFilters(const SIntensityFilters& filters, std::vector<double>& vecMz,
                           std::vector<double>& vecIntensity, std::vector<size_t>& vecScratch);

}  // namespace ZENIT::EXPORT
