/*
 * Parses, normalizes, tests and prints sets of whole numbers such as "1-5,20,30-". Parse splits
 * the text on commas, checks each part and hands the ranges to the constructor. The constructor
 * sorts and merges the ranges, so that Contains can binary-search them and Text prints a canonical
 * form. An open end is stored as INT64_MAX, and the merge and Text handle that value specially.
 */
#include "query/IntegerSet.h"

#include <algorithm>
#include <limits>

#include "query/NumberParsing.h"
#include "query/QueryError.h"

namespace ZENIT::QUERY {

namespace {

constexpr int64_t OPEN_END = std::numeric_limits<int64_t>::max();

}  // namespace

CIntegerSet::CIntegerSet(std::vector<SRange> vecRanges) : m_vecRanges(std::move(vecRanges)) {
  // Sorting by start lets one forward sweep merge overlaps: "20,1-5,3-8" becomes 1-5,3-8,20 and
  // then 1-8,20.
  std::sort(m_vecRanges.begin(), m_vecRanges.end(),
            [](const SRange& a, const SRange& b) { return a.nFirst < b.nFirst; });
  std::vector<SRange> vecMerged;
  for (const SRange& range : m_vecRanges) {
    // Adjacent ranges merge too ("1-5,6" is "1-6"); the test avoids overflow at the open end.
    if (!vecMerged.empty() && (vecMerged.back().nLast == OPEN_END || range.nFirst <= vecMerged.back().nLast + 1))
      vecMerged.back().nLast = std::max(vecMerged.back().nLast, range.nLast);
    else
      vecMerged.push_back(range);
  }
  m_vecRanges = std::move(vecMerged);
}

CIntegerSet CIntegerSet::Parse(std::string_view svText) {
  const auto refuse = [&](std::string_view svPart, const std::string& strWhy) {
    std::string strMessage = "set " + Quoted(svText);
    if (svPart != svText) strMessage += ": part " + Quoted(svPart);
    throw CQueryError(strMessage + " " + strWhy + " (write numbers from 1 and ranges, as in 1-5,20,30-)");
  };
  if (Trimmed(svText).empty()) refuse(svText, "is empty");
  std::vector<SRange> vecRanges;
  size_t nStart = 0;
  // The loop runs while nStart <= size so that a trailing comma gives one more part, which is
  // empty and is refused. For "1," the second part starts at 2, equal to the size, and is empty.
  while (nStart <= svText.size()) {
    size_t nComma = svText.find(',', nStart);
    if (nComma == std::string_view::npos) nComma = svText.size();
    const std::string_view svPart = Trimmed(svText.substr(nStart, nComma - nStart));
    nStart = nComma + 1;
    if (svPart.empty()) refuse(svText, "has an empty part");
    // The first dash splits a range. So "-3" has an empty start and is refused, which means no
    // negative number can be written.
    const size_t nDash = svPart.find('-');
    int64_t nFirst = 0, nLast = 0;
    if (nDash == std::string_view::npos) {
      if (!ReadInteger(svPart, nFirst)) refuse(svPart, "is not a whole number");
      nLast = nFirst;
    } else {
      const std::string_view svFirst = Trimmed(svPart.substr(0, nDash));
      const std::string_view svLast = Trimmed(svPart.substr(nDash + 1));
      if (!ReadInteger(svFirst, nFirst)) refuse(svPart, "does not start with a whole number");
      // "30-" has nothing after the dash, so its end is open.
      if (svLast.empty()) nLast = OPEN_END;
      else if (!ReadInteger(svLast, nLast)) refuse(svPart, "does not end with a whole number");
    }
    if (nFirst < 1) refuse(svPart, "counts from below 1");
    if (nLast < nFirst) refuse(svPart, "is reversed");
    vecRanges.push_back({nFirst, nLast});
  }
  return CIntegerSet(std::move(vecRanges));
}

// This relies on the constructor's sorted, disjoint ranges. For {1-5, 20}, the value 7 finds {20},
// whose start is above 7, so the result is false.
bool CIntegerSet::Contains(int64_t nValue) const noexcept {
  // The first range that does not end before the value.
  const auto it = std::lower_bound(m_vecRanges.begin(), m_vecRanges.end(), nValue,
                                   [](const SRange& range, int64_t n) { return range.nLast < n; });
  return it != m_vecRanges.end() && it->nFirst <= nValue;
}

// A default-constructed set has no ranges, so Last returns 0.
int64_t CIntegerSet::Last() const noexcept { return m_vecRanges.empty() ? 0 : m_vecRanges.back().nLast; }

std::string CIntegerSet::Text() const {
  std::string strText;
  for (const SRange& range : m_vecRanges) {
    if (!strText.empty()) strText += ',';
    strText += std::to_string(range.nFirst);
    // An open range prints as "30-" and a single number prints without a dash, so Parse reads the
    // text back to the same ranges.
    if (range.nLast == OPEN_END) strText += '-';
    else if (range.nLast != range.nFirst) strText += '-' + std::to_string(range.nLast);
  }
  return strText;
}

}  // namespace ZENIT::QUERY
