#pragma once

#include <span>
#include <string>
#include <utility>

#include "query/QueryRun.h"
#include "query/SpectrumSummary.h"
#include "query/Trace.h"

namespace ZENIT::QUERY {

// The total ion current and base peak chromatograms of the selected spectra: per spectrum its
// SSpectrumSummary's total and base peak intensity. A spectrum without data of the mode counts
// with 0 in both, so the traces keep every selected spectrum.
struct SChromatograms {
  STrace tic;  // named "TIC"
  STrace bpc;  // named "BPC"
};

// Reads the selected spectra of the analysis in the directory on run.nThreads threads. The
// access layer's exceptions propagate.
SChromatograms ComputeChromatograms(const std::string& strPath, const SQueryRun& run);

// Builds the two traces one spectrum after another in spectrum order, for a writer that has the
// arrays at hand anyway (a conversion).
class CChromatogramBuilder {
public:
  CChromatogramBuilder();
  void Add(int32_t nIndex, double dRetentionTime, std::span<const double> spanMz,
           std::span<const double> spanIntensity);
  void Add(int32_t nIndex, double dRetentionTime, const SSpectrumSummary& summary);
  const SChromatograms& Result() const noexcept { return m_chromatograms; }
  SChromatograms Take() { return std::move(m_chromatograms); }

private:
  SChromatograms m_chromatograms;
};

}  // namespace ZENIT::QUERY
