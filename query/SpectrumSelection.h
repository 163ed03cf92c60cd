#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "query/IntegerSet.h"
#include "query/RetentionTimeRange.h"
#include "query/Tolerance.h"

namespace ZENIT::CORVANEACCESS {
class ISpectra;
}

namespace ZENIT::QUERY {

// What a selection looks at of one spectrum.
struct SSpectrumInfo {
  int32_t nIndex = 0;        // 0-based, as the access layer counts; the scan number is nIndex + 1
  int32_t nMsLevel = 1;      // 1 for a full scan, 2 for MS/MS, ...
  double dRetentionTime = 0; // seconds
  std::vector<double> vecPrecursors;
};

// A precursor m/z and how far a spectrum's precursor may be from it.
struct SPrecursorFilter {
  double dMz = 0;
  STolerance tolerance;
};

// Which spectra a query reads: every criterion given must hold (they combine with "and"); none
// given selects every spectrum. A selection that matches no spectrum is empty, not an error.
struct SSpectrumSelection {
  std::optional<CIntegerSet> optMsLevels;   // MS levels, 1 for full scans
  std::optional<CIntegerSet> optScans;      // scan numbers, 1-based
  std::optional<SRetentionTimeRange> optRetentionTime;
  std::optional<SPrecursorFilter> optPrecursor;  // any of the spectrum's precursors within tolerance

  bool SelectsAll() const noexcept;
  // Whether deciding needs more than the scan number (MS level, time or precursors).
  bool NeedsSpectrumInfo() const noexcept;
  bool MatchesScan(int64_t nScan) const noexcept;
  bool Matches(const SSpectrumInfo& info) const noexcept;
};

// The precursor m/z text of a command line or call ("445.12"); throws CQueryError naming it
// unless it is a finite number above zero.
double ParseMz(std::string_view svText);

// The indices of the spectra 0 <= i < nCount that the selection keeps, in increasing order. The
// spectra object must have been counted (its count at least nCount). Reads no arrays; reads each
// spectrum's level, time and precursors only when the selection needs them.
std::vector<int32_t> SelectSpectra(CORVANEACCESS::ISpectra& spectra, int32_t nCount,
                                   const SSpectrumSelection& selection);
// The same for the analysis in a directory, opened for the purpose, its spectra counted now.
// The access layer's exceptions propagate.
std::vector<int32_t> SelectSpectra(const std::string& strPath, const SSpectrumSelection& selection);

}  // namespace ZENIT::QUERY
