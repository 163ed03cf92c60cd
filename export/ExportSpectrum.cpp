/*
 * Derives a spectrum's summary figures in one pass over its paired m/z and intensity arrays.
 */
#include "export/ExportSpectrum.h"

#include <algorithm>

namespace ZENIT::EXPORT {

SSpectrumFigures ComputeFigures(const SExportSpectrum& spectrum) {
  SSpectrumFigures figures;
  // Only paired points count: with 5 masses and 4 intensities, the fifth mass is ignored.
  const size_t nPoints = std::min(spectrum.vecMz.size(), spectrum.vecIntensity.size());
  if (nPoints == 0) return figures;
  figures.bHasPoints = true;
  // Seeding from the first point rather than zero keeps negative intensities from losing to an
  // invented 0.
  figures.dBasePeakMz = figures.dLowestMz = figures.dHighestMz = spectrum.vecMz[0];
  figures.dBasePeakIntensity = spectrum.vecIntensity[0];
  for (size_t i = 0; i < nPoints; ++i) {
    const double dMz = spectrum.vecMz[i];
    const double dIntensity = spectrum.vecIntensity[i];
    figures.dTotalIonCurrent += dIntensity;
    // Strict comparison keeps the first of equal highest intensities as base peak.
    if (dIntensity > figures.dBasePeakIntensity) {
      figures.dBasePeakIntensity = dIntensity;
      figures.dBasePeakMz = dMz;
    }
    figures.dLowestMz = std::min(figures.dLowestMz, dMz);
    figures.dHighestMz = std::max(figures.dHighestMz, dMz);
  }
  return figures;
}

}  // namespace ZENIT::EXPORT
