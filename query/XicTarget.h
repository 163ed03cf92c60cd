#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/RetentionTimeRange.h"
#include "query/Tolerance.h"

namespace ZENIT::QUERY {

// One extracted-ion chromatogram to compute: the intensities within the tolerance of an m/z,
// over the spectra of its MS level (default: full scans) within its time window (default: all).
struct SXicTarget {
  double dMz = 0;
  STolerance tolerance;
  std::optional<SRetentionTimeRange> optRetentionTime;
  std::optional<int32_t> optMsLevel;
  std::string strName;  // empty: the trace is named by DisplayName()

  // The name, or the m/z as the shortest text that reads back the same.
  std::string DisplayName() const;
};

// Reads a targets file: TSV or JSON, told apart by the first character that is not blank ('['
// begins JSON).
//  TSV: a header line naming the columns, then one target per line. Columns: mz (required), tol,
//       rt_start, rt_end, ms_level, name, in any order; blank lines and lines starting with '#'
//       are skipped. rt_start/rt_end take seconds or "12.5min"; both or neither per line.
//  JSON: a list of objects with the same keys; mz, rt_start, rt_end and ms_level numbers (rt
//       bounds in seconds, or texts with a unit), tol a text ("10ppm"), name a text.
// A target without a tolerance takes optDefaultTolerance; with none given that is an error.
// Throws CQueryError naming the line (1-based) and the value that cannot be read, for an
// unknown column or key, and for a file holding no target.
std::vector<SXicTarget> ParseTargets(std::string_view svText, const std::optional<STolerance>& optDefaultTolerance);
// The same for a file; a file that cannot be read is a CQueryError naming it.
std::vector<SXicTarget> ReadTargetsFile(const std::filesystem::path& path,
                                        const std::optional<STolerance>& optDefaultTolerance);

}  // namespace ZENIT::QUERY
