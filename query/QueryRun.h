#pragma once

#include <cstdint>
#include <functional>

#include "query/SpectrumSelection.h"

namespace ZENIT::QUERY {

// Data modes of a query, as the access layer numbers them.
inline constexpr int QUERY_MODE_LINE = 1;     // the stored line spectrum (peak list)
inline constexpr int QUERY_MODE_PROFILE = 2;  // the profile spectrum

// How a query over an analysis runs: which spectra, which of their arrays, on how many threads
// (results are the same for any count), and whom to tell how far it got.
struct SQueryRun {
  SSpectrumSelection selection;
  int nMode = QUERY_MODE_LINE;
  int nThreads = 0;  // 0: one per core
  // Called on the calling thread now and then with the spectra done and the spectra to do.
  std::function<void(int64_t nDone, int64_t nTotal)> fnProgress;
  // The same analysis, already open and counted on the calling thread, if the caller holds it:
  // the selection is read through it instead of opening the analysis once more (an open reads
  // the file's directories, which costs as much as reading a few hundred line spectra).
  CORVANEACCESS::ISpectra* pOpenSpectra = nullptr;
  int32_t nOpenCount = 0;  // its count of spectra
};

}  // namespace ZENIT::QUERY
