#pragma once
// The options that select spectra, the same for every command that reads a selection (the
// queries, the conversion): their names, their help text and their reading.

#include <optional>
#include <string>

#include "query/SpectrumSelection.h"

namespace ZENIT::QUERY {

inline constexpr const char* OPTION_MS_LEVEL = "--ms-level";
inline constexpr const char* OPTION_SCANS = "--scans";
inline constexpr const char* OPTION_RT = "--rt";
inline constexpr const char* OPTION_PRECURSOR_MZ = "--precursor-mz";
inline constexpr const char* OPTION_PRECURSOR_TOL = "--precursor-tol";

// How far a precursor may lie from --precursor-mz when --precursor-tol is not given.
inline constexpr STolerance DEFAULT_PRECURSOR_TOLERANCE{10.0, EToleranceUnit::Ppm};

// The lines of a command's help that describe the options above.
inline constexpr const char* SELECTION_OPTIONS_HELP =
    "  --ms-level SET         MS levels, 1 for full scans: \"1\", \"2-\", \"1,3\"\n"
    "  --scans SET            scan numbers, counting from 1 as mzML's scan=N: \"1-5,20,30-\"\n"
    "  --rt RANGE             retention time in seconds, or minutes with min: \"600-1200\",\n"
    "                         \"10-20min\", \"600-\" (to the end)\n"
    "  --precursor-mz MZ      spectra with a precursor within the tolerance of MZ\n"
    "  --precursor-tol TOL    that tolerance: \"10ppm\" (the default) or \"0.5da\"\n";

// The texts given for those options, each absent when the option was not given.
struct SSelectionOptionTexts {
  std::optional<std::string> optMsLevels;
  std::optional<std::string> optScans;
  std::optional<std::string> optRetentionTime;
  std::optional<std::string> optPrecursorMz;
  std::optional<std::string> optPrecursorTolerance;
};

// The selection they describe; throws CQueryError naming the value that cannot be read, and for
// a precursor tolerance without a precursor m/z.
SSpectrumSelection ParseSelection(const SSelectionOptionTexts& texts);

}  // namespace ZENIT::QUERY
