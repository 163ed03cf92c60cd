#pragma once

#include "toolbox/Result.h"
#include "toolbox/ToolboxConstants.h"

#include <cstdint>
#include <vector>

namespace ZENIT::VNK {

// One peak as a finder produces it, before it is turned into a CStandardPeak. The indices are
// still fractional data point positions here. A value means something only while its flag is set.
struct CFinderPeak {
  double m_dExtra = 0.0;
  double m_dAbsIntensity = 0.0;
  double m_dMass = 0.0;
  double m_dWidth = 0.0;
  double m_dArea = 0.0;
  double m_dGoodness = 0.0;
  double m_dLeftIndex = 0.0;
  double m_dRightIndex = 0.0;

  bool m_bHasExtra = false;
  bool m_bHasAbsIntensity = false;
  bool m_bHasMass = false;
  bool m_bHasWidth = false;
  bool m_bHasArea = false;
  bool m_bHasGoodness = false;
  bool m_bHasLeftIndex = false;
  bool m_bHasRightIndex = false;
};

// The generic result of a peak finder: its peaks in finder order, and whether that order is the
// one of a sort criterion. The criterion means something only while the result is sorted.
class CPeakFinderResult : public CResult {
 public:
  CPeakFinderResult() = default;

  void AddPeak(const CFinderPeak& peak);
  const std::vector<CFinderPeak>& GetPeakList() const { return m_PeakList; }

  bool IsSorted() const { return m_bSorted; }
  void SetSorted(bool bSorted) { m_bSorted = bSorted; }
  std::int32_t GetSortCriterion() const { return m_nSortCriterion; }
  void SetSortCriterion(std::int32_t nSortCriterion) { m_nSortCriterion = nSortCriterion; }

 private:
  std::vector<CFinderPeak> m_PeakList;
  bool m_bSorted = false;
  std::int32_t m_nSortCriterion = c_nDefaultSortCriterion;
};

}  // namespace ZENIT::VNK
