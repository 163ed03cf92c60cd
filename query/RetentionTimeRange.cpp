/*
 * Reads and prints retention time ranges and single times in seconds. Parse finds the dash between
 * the bounds, strips each side's unit with SplitUnit and reads each side with ReadTime. It then
 * refuses ranges that are reversed or empty. FromBounds applies the same order checks to numbers
 * given separately, and ParseSeconds reads one time. A missing bound keeps the struct's default of
 * 0 or infinity.
 */
#include "query/RetentionTimeRange.h"

#include <cmath>

#include "query/NumberParsing.h"
#include "query/QueryError.h"

namespace ZENIT::QUERY {

namespace {

constexpr double SECONDS_PER_MINUTE = 60.0;

enum class ETimeUnit { None, Seconds, Minutes };

// Splits "12.5min" into its number and unit; an unknown unit leaves the letters in the number,
// where reading it fails.
ETimeUnit SplitUnit(std::string_view& sv) noexcept {
  sv = Trimmed(sv);
  // Only a trailing "min" counts, and the text is trimmed on both sides of it, so "12.5 min"
  // leaves "12.5".
  if (sv.size() >= 3 && sv.substr(sv.size() - 3) == "min") {
    sv = Trimmed(sv.substr(0, sv.size() - 3));
    return ETimeUnit::Minutes;
  }
  if (!sv.empty() && sv.back() == 's') {
    sv = Trimmed(sv.substr(0, sv.size() - 1));
    return ETimeUnit::Seconds;
  }
  return ETimeUnit::None;
}

bool ReadTime(std::string_view sv, ETimeUnit eUnit, double& dSeconds) noexcept {
  // NaN, infinity and negative values are refused, so an infinite end can only come from leaving
  // the end empty.
  if (!ReadDouble(sv, dSeconds) || !std::isfinite(dSeconds) || dSeconds < 0) return false;
  if (eUnit == ETimeUnit::Minutes) dSeconds *= SECONDS_PER_MINUTE;
  return true;
}

}  // namespace

std::string SRetentionTimeRange::Text() const {
  std::string strText = ShortestText(dStart) + '-';
  if (std::isfinite(dEnd)) strText += ShortestText(dEnd);
  return strText;
}

SRetentionTimeRange SRetentionTimeRange::Parse(std::string_view svText) {
  const std::string strHint = " (write seconds, or minutes with min, as in 600-1200 or 10-20min)";
  const std::string_view sv = Trimmed(svText);
  // Times are never negative, so the first dash that is not an exponent's sign splits the range.
  size_t nDash = std::string_view::npos;
  // For "1e-3-5", the dash after the 'e' is skipped, and the dash at position 4 splits the text
  // into "1e-3" and "5".
  for (size_t i = 0; i < sv.size() && nDash == std::string_view::npos; ++i)
    if (sv[i] == '-' && (i == 0 || (sv[i - 1] != 'e' && sv[i - 1] != 'E'))) nDash = i;
  if (nDash == std::string_view::npos)
    throw CQueryError("retention time range " + Quoted(svText) + " has no dash between start and end" + strHint);
  std::string_view svStart = sv.substr(0, nDash);
  std::string_view svEnd = sv.substr(nDash + 1);
  const ETimeUnit eEndUnit = SplitUnit(svEnd);
  // The start's unit falls back to the end's. "10-20min" reads as 600 to 1200 seconds, while
  // "10min-20" reads as 600 to 20 seconds and is refused as reversed.
  ETimeUnit eStartUnit = SplitUnit(svStart);
  // "10-20min": the unit after the end is the whole range's.
  if (eStartUnit == ETimeUnit::None) eStartUnit = eEndUnit;
  // This refuses a lone dash such as "-". A single empty side keeps its default bound, so "600-"
  // runs to infinity.
  if (svStart.empty() && svEnd.empty())
    throw CQueryError("retention time range " + Quoted(svText) + " has neither start nor end" + strHint);
  SRetentionTimeRange range;
  if (!svStart.empty() && !ReadTime(svStart, eStartUnit, range.dStart))
    throw CQueryError("retention time range " + Quoted(svText) + ": start " + Quoted(svStart) +
                      " is not a time" + strHint);
  if (!svEnd.empty() && !ReadTime(svEnd, eEndUnit, range.dEnd))
    throw CQueryError("retention time range " + Quoted(svText) + ": end " + Quoted(svEnd) + " is not a time" +
                      strHint);
  // An open end is infinity, so it passes this check against any finite start.
  if (range.dEnd < range.dStart)
    throw CQueryError("retention time range " + Quoted(svText) + " is reversed: it ends before it starts");
  if (range.dEnd == range.dStart)
    throw CQueryError("retention time range " + Quoted(svText) + " is empty: it ends where it starts");
  return range;
}

SRetentionTimeRange SRetentionTimeRange::FromBounds(double dStart, double dEnd) {
  // The text is built before any check, so every refusal below can quote the bounds as given.
  const std::string strText = ShortestText(dStart) + "-" + ShortestText(dEnd);
  if (std::isnan(dStart) || std::isnan(dEnd) || dStart < 0)
    throw CQueryError("retention time range " + Quoted(strText) + " needs times from 0 on");
  if (dEnd < dStart) throw CQueryError("retention time range " + Quoted(strText) + " is reversed: it ends before it starts");
  if (dEnd == dStart) throw CQueryError("retention time range " + Quoted(strText) + " is empty: it ends where it starts");
  return {dStart, dEnd};
}

// One time with an optional unit. The same rules as a range bound apply, so it must be finite and
// 0 or more.
double ParseSeconds(std::string_view svText) {
  std::string_view sv = svText;
  const ETimeUnit eUnit = SplitUnit(sv);
  double dSeconds = 0;
  if (!ReadTime(sv, eUnit, dSeconds))
    throw CQueryError("time " + Quoted(svText) + " is not a time from 0 on (seconds, or minutes as in 12.5min)");
  return dSeconds;
}

}  // namespace ZENIT::QUERY
