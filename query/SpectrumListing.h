#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "query/QueryRun.h"
#include "query/SpectrumSummary.h"

namespace ZENIT::QUERY {

// One row of the list of spectra a user looks at before picking some: where the spectrum is,
// what kind it is, and what its arrays of the run's mode add up to.
struct SSpectrumRow {
  int32_t nIndex = 0;        // 0-based; the scan number is nIndex + 1
  int32_t nMsLevel = 1;
  double dRetentionTime = 0; // seconds
  std::vector<double> vecPrecursors;
  bool bHasData = false;     // false: no data of the mode, the summary is all 0
  SSpectrumSummary summary;

  int64_t Scan() const noexcept { return int64_t{nIndex} + 1; }
};

// The rows of the selected spectra in spectrum order, each handed to fnRow on the calling thread
// as soon as it is due (memory does not grow with the analysis). The arrays are decoded on
// run.nThreads threads. The access layer's exceptions propagate.
void ListSpectra(const std::string& strPath, const SQueryRun& run, const std::function<void(const SSpectrumRow&)>& fnRow);
// The same, collected.
std::vector<SSpectrumRow> ListSpectra(const std::string& strPath, const SQueryRun& run);

}  // namespace ZENIT::QUERY
