#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/ExportConstants.h"

namespace ZENIT::EXPORT {

enum class EPolarity { Unknown, Positive, Negative };

// The kind of an acquisition parameter's value, which the file states as its XML Schema type.
enum class EParameterType { NoValue, Double, Integer, Text };

// One acquisition parameter of a spectrum (an entry of its variable table) as the files state
// it: name and value as UTF-8 texts, numbers in their shortest exact form, and the unit when it
// is a term of the ontologies (nullptr otherwise, or without a unit).
struct SSpectrumParameter {
  std::string strName;
  std::string strValue;
  EParameterType eType = EParameterType::NoValue;
  const SCvTerm* pUnit = nullptr;
};

// One spectrum as the writers receive it: where it stands in the analysis, what kind of scan it
// is, and its data. A reader fills the same object spectrum after spectrum, so that the arrays
// keep their capacity and a file of any length is written without allocating per spectrum.
struct SExportSpectrum {
  int32_t nIndex = 0;     // position in the analysis, from 0
  int32_t nMsLevel = 1;   // 1 for a full scan, n + 1 for n precursor stages
  double dRetentionTime = 0.0;  // seconds
  std::vector<double> vecPrecursors;  // m/z of each precursor stage, in stored order
  // For each precursor stage, the index of the spectrum it was selected from, or -1 when it is
  // not known or not written beside it (filled by the converter, for mzML).
  std::vector<int32_t> vecPrecursorSources;
  EPolarity ePolarity = EPolarity::Unknown;
  bool bCentroid = true;  // line (peak list) data; false for profile data
  std::vector<double> vecMz;
  std::vector<double> vecIntensity;
  // The spectrum's acquisition parameters when they are exported, in table order; empty
  // otherwise.
  std::vector<SSpectrumParameter> vecParameters;
};

// The figures mzML gives for a spectrum, from its arrays. The extremes are taken over all
// points, without assuming the masses are sorted; the base peak is the first point of the
// highest intensity. Without points only the total (0) is meaningful.
struct SSpectrumFigures {
  bool bHasPoints = false;
  double dTotalIonCurrent = 0.0;
  double dBasePeakMz = 0.0;
  double dBasePeakIntensity = 0.0;
  double dLowestMz = 0.0;
  double dHighestMz = 0.0;
};

SSpectrumFigures ComputeFigures(const SExportSpectrum& spectrum);

}  // namespace ZENIT::EXPORT
