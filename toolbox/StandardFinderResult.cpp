#include "toolbox/StandardFinderResult.h"

#include "toolbox/ToolboxTrace.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ZENIT::VNK {

namespace {

// The field a criterion compares and its direction.
struct CSortKey {
  double CStandardPeak::*m_pdValue = nullptr;
  bool CStandardPeak::*m_pbHas = nullptr;
  bool m_bDescending = false;
};

// The fields that can be ranked, in criterion order: criterion c compares field (c % 10) / 2,
// descending when c is even. 10 and 11 thereby fall back onto the mass like 0 and 1.
struct CSortField {
  double CStandardPeak::*m_pdValue;
  bool CStandardPeak::*m_pbHas;
};
constexpr CSortField c_sortFields[] = {
    {&CStandardPeak::m_dMass, &CStandardPeak::m_bHasMass},
    {&CStandardPeak::m_dArea, &CStandardPeak::m_bHasArea},
    {&CStandardPeak::m_dAbsIntensity, &CStandardPeak::m_bHasAbsIntensity},
    {&CStandardPeak::m_dExtra, &CStandardPeak::m_bHasExtra},
    {&CStandardPeak::m_dGoodness, &CStandardPeak::m_bHasGoodness},
};
static_assert(std::size(c_sortFields) * 2 == eSortMassDescendingAlias);

bool FindSortKey(std::int32_t nSortCriterion, CSortKey& key) {
  if (nSortCriterion < 0 || nSortCriterion >= eSortCriterionCount) return false;
  const CSortField& field = c_sortFields[(nSortCriterion % eSortMassDescendingAlias) / 2];
  key = {field.m_pdValue, field.m_pbHas, nSortCriterion % 2 == 0};
  return true;
}

// A peak without the field, or with NaN in it, compares as neither before nor after anything.
// Handing such peaks to std::sort breaks its strict weak ordering and lets it run outside the
// list, so they are moved behind the rankable peaks first and only those are sorted. The stable
// partition keeps both groups in their previous relative order. Returns the rankable count.
std::size_t MoveRankableFirst(std::vector<CStandardPeak>& peakList, const CSortKey& key) {
  const auto itFirstUnranked =
      std::stable_partition(peakList.begin(), peakList.end(), [&key](const CStandardPeak& peak) {
        return peak.*key.m_pbHas && !std::isnan(peak.*key.m_pdValue);
      });
  return static_cast<std::size_t>(itFirstUnranked - peakList.begin());
}

auto RanksBefore(const CSortKey& key) {
  return [key](const CStandardPeak& lhs, const CStandardPeak& rhs) {
    return key.m_bDescending ? lhs.*key.m_pdValue > rhs.*key.m_pdValue
                             : lhs.*key.m_pdValue < rhs.*key.m_pdValue;
  };
}

// Finder indices are fractional positions; they are rounded half up by truncating value + 0.5.
// A value whose rounding no int32 can hold (NaN, infinite, far out of range) is not an index.
bool RoundIndex(double dIndex, std::int32_t& nIndex) {
  const double dShifted = dIndex + 0.5;
  if (!(dShifted > -2147483649.0 && dShifted < 2147483648.0)) return false;
  nIndex = static_cast<std::int32_t>(dShifted);
  return true;
}

CStandardPeak ConvertPeak(const CFinderPeak& source) {
  CStandardPeak peak;
  if (source.m_bHasExtra) peak.SetExtra(source.m_dExtra);
  if (source.m_bHasAbsIntensity) peak.SetAbsIntensity(source.m_dAbsIntensity);
  if (source.m_bHasMass) peak.SetMass(source.m_dMass);
  if (source.m_bHasWidth) peak.SetWidth(source.m_dWidth);
  if (source.m_bHasArea) peak.SetArea(source.m_dArea);
  if (source.m_bHasGoodness) peak.SetGoodness(source.m_dGoodness);
  // Left before right: the left setter also fills the right index, which a present right index
  // then overrides.
  std::int32_t nIndex = 0;
  if (source.m_bHasLeftIndex && RoundIndex(source.m_dLeftIndex, nIndex)) peak.SetLeftIndex(nIndex);
  if (source.m_bHasRightIndex && RoundIndex(source.m_dRightIndex, nIndex)) {
    peak.SetRightIndex(nIndex);
  }
  return peak;
}

}  // namespace

CStandardFinderResult::CStandardFinderResult(const CPeakFinderResult& source)
    : m_bSorted(source.IsSorted()),
      m_nSortCriterion(source.IsSorted() ? source.GetSortCriterion() : c_nDefaultSortCriterion) {
  const std::vector<CFinderPeak>& sourcePeaks = source.GetPeakList();
  m_PeakList.reserve(sourcePeaks.size());
  for (const CFinderPeak& sourcePeak : sourcePeaks) m_PeakList.push_back(ConvertPeak(sourcePeak));
}

void CStandardFinderResult::Clear() {
  SetPeakList({});
}

void CStandardFinderResult::SetPeakList(const std::vector<CStandardPeak>& peakList) {
  m_PeakList = peakList;
  m_bSorted = false;
  m_nSortCriterion = c_nDefaultSortCriterion;
}

bool CStandardFinderResult::SortCriteriaAvailable() const {
  if (m_PeakList.empty()) {
    ToolboxTrace("CriteriaAvailable, m_PeakList.size() == 0");
    return false;
  }
  ToolboxTrace("SortCriteriaAvailable, c_sortCriteria = %d", m_nSortCriterion);
  CSortKey key;
  return FindSortKey(m_nSortCriterion, key) && m_PeakList.front().*key.m_pbHas;
}

bool CStandardFinderResult::Sort(std::int32_t nSortCriterion) {
  if (m_PeakList.empty()) return true;

  m_nSortCriterion = nSortCriterion;
  CSortKey key;
  if (!SortCriteriaAvailable() || !FindSortKey(nSortCriterion, key)) {
    ToolboxTrace("Sort, sortCriteria not available");
    // The list keeps its order, which is not the order of the criterion now stored.
    m_bSorted = false;
    return false;
  }

  const std::size_t nRankable = MoveRankableFirst(m_PeakList, key);
  std::sort(m_PeakList.begin(), m_PeakList.begin() + nRankable, RanksBefore(key));
  m_bSorted = true;
  return true;
}

bool CStandardFinderResult::PartialSortResize(std::int32_t nSortCriterion, std::int32_t nPeaks) {
  ToolboxTrace("PartialSortResize criteria %d nPeaks %d", nSortCriterion, nPeaks);
  if (m_PeakList.empty()) {
    ToolboxTrace("PartialSortResize, m_PeakList.size() == 0");
    return true;
  }
  if (nPeaks < 0) {
    ToolboxTrace("PartialSortResize, nPeaks < 0");
    return false;
  }

  m_nSortCriterion = nSortCriterion;
  CSortKey key;
  if (!SortCriteriaAvailable() || !FindSortKey(nSortCriterion, key)) {
    ToolboxTrace("PartialSortResize, sortCriteria not available");
    m_bSorted = false;
    return false;
  }

  const std::size_t nKeep = std::min(static_cast<std::size_t>(nPeaks), m_PeakList.size());
  const std::size_t nRankable = MoveRankableFirst(m_PeakList, key);
  const auto itRankableEnd = m_PeakList.begin() + nRankable;
  std::partial_sort(m_PeakList.begin(), m_PeakList.begin() + std::min(nKeep, nRankable),
                    itRankableEnd, RanksBefore(key));
  m_bSorted = true;
  m_PeakList.resize(nKeep);
  return true;
}

}  // namespace ZENIT::VNK
