/*
 * Turns the selection options' texts into an SSpectrumSelection. An absent option leaves its
 * filter unset, and each present one is parsed by its own reader. Any CQueryError from a reader
 * passes through to the caller.
 */
#include "query/SelectionOptions.h"

#include "query/QueryError.h"

namespace ZENIT::QUERY {

SSpectrumSelection ParseSelection(const SSelectionOptionTexts& texts) {
  SSpectrumSelection selection;
  if (texts.optMsLevels) selection.optMsLevels = CIntegerSet::Parse(*texts.optMsLevels);
  if (texts.optScans) selection.optScans = CIntegerSet::Parse(*texts.optScans);
  if (texts.optRetentionTime) selection.optRetentionTime = SRetentionTimeRange::Parse(*texts.optRetentionTime);
  if (texts.optPrecursorMz) {
    SPrecursorFilter filter;
    filter.dMz = ParseMz(*texts.optPrecursorMz);
    // Without --precursor-tol, the default of 10 ppm applies. A tolerance given with no m/z is
    // refused below rather than ignored.
    filter.tolerance = texts.optPrecursorTolerance ? STolerance::Parse(*texts.optPrecursorTolerance)
                                                   : DEFAULT_PRECURSOR_TOLERANCE;
    selection.optPrecursor = filter;
  } else if (texts.optPrecursorTolerance) {
    throw CQueryError(std::string(OPTION_PRECURSOR_TOL) + " '" + *texts.optPrecursorTolerance + "' needs " +
                      OPTION_PRECURSOR_MZ);
  }
  return selection;
}

}  // namespace ZENIT::QUERY
