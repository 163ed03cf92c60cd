#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "query/XicTarget.h"

namespace ZENIT::QUERY {

enum class EXicAggregate { Sum, Max };

// The window matching of many targets against one spectrum's points in a single sweep: the
// targets' windows sorted by their low end, the points walked in ascending m/z, so the work is
// the points plus the targets plus the points that fall inside windows, never targets x points.
// A peak list holds far fewer points than a long target list has windows; when the windows'
// high ends ascend with their low ends (one tolerance for every target, the usual case), each
// point finds its windows by a search instead, and the windows without a point cost nothing.
// A target's value is, over the points whose m/z lies in [mz - w, mz + w]:
//  Sum: their intensities added from 0.0 in ascending m/z order (the stored order), exactly as
//       a plain loop over those points in that order adds them;
//  Max: the largest of them (below 0 if they all are);
// and 0.0 when no point lies in the window. Immutable after construction: threads share one.
class CXicMatcher {
public:
  CXicMatcher(const std::vector<SXicTarget>& vecTargets, EXicAggregate eAggregate);

  size_t TargetCount() const noexcept { return m_vecOrder.size(); }
  // Writes one value per target, in the order the targets were given, into spanValues (at least
  // TargetCount() long). Points come in ascending m/z from the access layer; others are taken in
  // ascending m/z too (a sorted copy, ties in stored order). Arrays of different lengths are
  // taken as long as the shorter one.
  void Match(std::span<const double> spanMz, std::span<const double> spanIntensity,
             std::span<double> spanValues) const;
  // The same values, only those that are not +0.0: the target (in the order given) of each in
  // vecAt, the value at the same place in vecValues, in no particular order. A peak list of a few
  // dozen points against a thousand targets leaves most windows empty; a caller that starts from
  // zeros then writes only the others.
  void MatchNonZero(std::span<const double> spanMz, std::span<const double> spanIntensity,
                    std::vector<uint32_t>& vecAt, std::vector<double>& vecValues) const;

private:
  // The matching proper, over points in ascending m/z (none of them NaN): window by window...
  void Sweep(const double* pMz, const double* pIntensity, size_t nPoints, std::span<double> spanValues) const noexcept;
  // ... or point by point, for fewer points than windows whose high ends ascend. pSeen: a flag
  // per window, all clear, for the maximum.
  void SweepPoints(const double* pMz, const double* pIntensity, size_t nPoints, std::span<double> spanValues,
                   unsigned char* pSeen) const noexcept;
  void Dispatch(const double* pMz, const double* pIntensity, size_t nPoints, std::span<double> spanValues) const;
  // Whether a spectrum of so many points is matched point by point (SweepPoints) rather than
  // window by window (Sweep).
  bool WalksPoints(size_t nPoints) const noexcept { return m_bHighsAscend && nPoints < m_vecOrder.size(); }
  // SweepPoints for MatchNonZero: the windows a point reaches, in window order.
  void SweepPointsNonZero(const double* pMz, const double* pIntensity, size_t nPoints, std::vector<uint32_t>& vecAt,
                          std::vector<double>& vecValues) const;
  // Calls fnSweep(mz, intensity, count) with the points in ascending m/z and without NaN m/z.
  template <typename F>
  void WithAscendingPoints(std::span<const double> spanMz, std::span<const double> spanIntensity, F&& fnSweep) const;

  EXicAggregate m_eAggregate;
  // Targets sorted by the low end of their window: their given position and window.
  std::vector<size_t> m_vecOrder;
  std::vector<double> m_vecLow;
  std::vector<double> m_vecHigh;
  // Windows that are numbers (the others sort last); whether their high ends never fall.
  size_t m_nNumeric = 0;
  bool m_bHighsAscend = true;
};

}  // namespace ZENIT::QUERY
