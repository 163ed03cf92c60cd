#pragma once

#include "toolbox/PeakFinderResult.h"
#include "toolbox/Result.h"
#include "toolbox/StandardPeak.h"
#include "toolbox/ToolboxConstants.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace ZENIT::VNK {

// The peaks of the standard finder: sortable by one of the ESortCriterion fields, trimmable to
// the best n, exportable as an XML peak list. While m_bSorted is set the list is in the order of
// m_nSortCriterion. Peaks lacking the sort field (or holding NaN in it) cannot be ranked: a sort
// keeps them, in their previous relative order, behind all peaks that can.
class CStandardFinderResult : public CResult {
 public:
  CStandardFinderResult() = default;
  // Converts every peak; fractional indices are rounded half up, and an index no int32 can hold
  // counts as absent.
  explicit CStandardFinderResult(const CPeakFinderResult& source);
  CStandardFinderResult(const CStandardFinderResult&) = default;
  CStandardFinderResult& operator=(const CStandardFinderResult&) = default;

  void Clear();
  // Replaces the peaks; their order is unknown, so the result is no longer sorted.
  void SetPeakList(const std::vector<CStandardPeak>& peakList);

  std::size_t GetNumberOfPeaks() const { return m_PeakList.size(); }
  std::vector<CStandardPeak> GetPeakList() const { return m_PeakList; }
  bool IsSorted() const { return m_bSorted; }
  void SetSorted(bool bSorted) { m_bSorted = bSorted; }
  std::int32_t GetSortCriterion() const { return m_nSortCriterion; }
  void SetSortCriterion(std::int32_t nSortCriterion) { m_nSortCriterion = nSortCriterion; }

  // Whether the stored criterion can be sorted by; only the first peak is looked at.
  bool SortCriteriaAvailable() const;
  // Sorts the whole list by the criterion and stores it. False (order untouched, not sorted)
  // when the criterion is none or the first peak lacks its field; an empty list is left alone.
  bool Sort(std::int32_t nSortCriterion);
  // Keeps only the first nPeaks peaks of the criterion's order, in that order. Same failures as
  // Sort; a negative count is refused and changes nothing.
  bool PartialSortResize(std::int32_t nSortCriterion, std::int32_t nPeaks);

  // Writes the peaks in list order as an XML peak list, one element per line; the stream's
  // formatting is restored afterwards. False when the stream failed.
  bool ExportXML(std::ostream& os) const;

 private:
  std::vector<CStandardPeak> m_PeakList;
  bool m_bSorted = false;
  std::int32_t m_nSortCriterion = c_nDefaultSortCriterion;
};

}  // namespace ZENIT::VNK
