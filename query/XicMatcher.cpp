#include "query/XicMatcher.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ZENIT::QUERY {

namespace {

// Whether the m/z never fall (and none is NaN): one pass without early exit, which the compiler
// turns into vector code, as it runs over every point of every spectrum.
bool IsAscending(const double* pMz, size_t nPoints) noexcept {
  bool bAscending = true;
  for (size_t i = 1; i < nPoints; ++i) bAscending &= pMz[i - 1] <= pMz[i];
  return bAscending && (nPoints == 0 || !std::isnan(pMz[0]));
}

// The first point from nFrom on whose m/z is not below dLow. A few steps are walked, as the
// next window of a peak list lies a few points on; a profile's lies hundreds on, and the search
// gallops from there before it halves, so that no window costs a search of all the points left.
size_t FirstAtOrAbove(const double* pMz, size_t nFrom, size_t nPoints, double dLow) noexcept {
  constexpr size_t WALKED_STEPS = 8;
  const size_t nWalkEnd = std::min(nPoints, nFrom + WALKED_STEPS);
  size_t nLow = nFrom;
  while (nLow < nWalkEnd && pMz[nLow] < dLow) ++nLow;
  if (nLow < nWalkEnd || nLow == nPoints) return nLow;
  size_t nStep = 1;
  while (nLow + nStep < nPoints && pMz[nLow + nStep] < dLow) {
    nLow += nStep;
    nStep *= 2;
  }
  const size_t nHigh = std::min(nPoints, nLow + nStep + 1);
  return static_cast<size_t>(std::lower_bound(pMz + nLow, pMz + nHigh, dLow) - pMz);
}

}  // namespace

CXicMatcher::CXicMatcher(const std::vector<SXicTarget>& vecTargets, EXicAggregate eAggregate)
    : m_eAggregate(eAggregate), m_vecOrder(vecTargets.size()) {
  std::vector<double> vecLow(vecTargets.size()), vecHigh(vecTargets.size());
  for (size_t i = 0; i < vecTargets.size(); ++i) {
    const double dHalfWidth = vecTargets[i].tolerance.HalfWidth(vecTargets[i].dMz);
    vecLow[i] = vecTargets[i].dMz - dHalfWidth;
    vecHigh[i] = vecTargets[i].dMz + dHalfWidth;
  }
  std::iota(m_vecOrder.begin(), m_vecOrder.end(), size_t{0});
  // A window that is not a number (a target's m/z or tolerance) goes last and matches nothing.
  std::stable_sort(m_vecOrder.begin(), m_vecOrder.end(), [&](size_t a, size_t b) {
    return !std::isnan(vecLow[a]) && (std::isnan(vecLow[b]) || vecLow[a] < vecLow[b]);
  });
  m_vecLow.reserve(vecTargets.size());
  m_vecHigh.reserve(vecTargets.size());
  for (size_t nTarget : m_vecOrder) {
    m_vecLow.push_back(vecLow[nTarget]);
    m_vecHigh.push_back(vecHigh[nTarget]);
  }
  while (m_nNumeric < m_vecLow.size() && !std::isnan(m_vecLow[m_nNumeric])) ++m_nNumeric;
  // A NaN high end (an infinite m/z with an infinite width) cannot be searched for.
  for (size_t k = 0; k < m_nNumeric; ++k)
    m_bHighsAscend = m_bHighsAscend && !std::isnan(m_vecHigh[k]) && (k == 0 || m_vecHigh[k - 1] <= m_vecHigh[k]);
}

void CXicMatcher::Dispatch(const double* pMz, const double* pIntensity, size_t nPoints,
                           std::span<double> spanValues) const {
  if (!WalksPoints(nPoints)) {
    Sweep(pMz, pIntensity, nPoints, spanValues);
    return;
  }
  std::vector<unsigned char> vecSeen(m_eAggregate == EXicAggregate::Max ? m_nNumeric : 0);
  SweepPoints(pMz, pIntensity, nPoints, spanValues, vecSeen.data());
}

template <typename F>
void CXicMatcher::WithAscendingPoints(std::span<const double> spanMz, std::span<const double> spanIntensity,
                                      F&& fnSweep) const {
  const size_t nPoints = std::min(spanMz.size(), spanIntensity.size());
  // The access layer gives points in ascending m/z; should a spectrum ever not be, its points are
  // matched in that order all the same (ties keep their stored order), never skipped.
  if (!IsAscending(spanMz.data(), nPoints)) {
    std::vector<size_t> vecOrder(nPoints);
    std::iota(vecOrder.begin(), vecOrder.end(), size_t{0});
    // A m/z that is not a number goes last, where no window reaches it.
    std::stable_sort(vecOrder.begin(), vecOrder.end(), [&](size_t a, size_t b) {
      return !std::isnan(spanMz[a]) && (std::isnan(spanMz[b]) || spanMz[a] < spanMz[b]);
    });
    std::vector<double> vecMz(nPoints), vecIntensity(nPoints);
    for (size_t i = 0; i < nPoints; ++i) {
      vecMz[i] = spanMz[vecOrder[i]];
      vecIntensity[i] = spanIntensity[vecOrder[i]];
    }
    size_t nNumbers = nPoints;
    while (nNumbers > 0 && std::isnan(vecMz[nNumbers - 1])) --nNumbers;
    fnSweep(vecMz.data(), vecIntensity.data(), nNumbers);
    return;
  }
  fnSweep(spanMz.data(), spanIntensity.data(), nPoints);
}

void CXicMatcher::Match(std::span<const double> spanMz, std::span<const double> spanIntensity,
                        std::span<double> spanValues) const {
  WithAscendingPoints(spanMz, spanIntensity, [&](const double* pMz, const double* pIntensity, size_t nPoints) {
    Dispatch(pMz, pIntensity, nPoints, spanValues);
  });
}

void CXicMatcher::MatchNonZero(std::span<const double> spanMz, std::span<const double> spanIntensity,
                               std::vector<uint32_t>& vecAt, std::vector<double>& vecValues) const {
  vecAt.clear();
  vecValues.clear();
  WithAscendingPoints(spanMz, spanIntensity, [&](const double* pMz, const double* pIntensity, size_t nPoints) {
    if (WalksPoints(nPoints)) {
      SweepPointsNonZero(pMz, pIntensity, nPoints, vecAt, vecValues);
      return;
    }
    // Window by window into a whole row, then only what is not +0.0 kept, in place (a -0.0
    // maximum is kept: it is not the 0.0 an empty window gives).
    vecValues.resize(m_vecOrder.size());
    Sweep(pMz, pIntensity, nPoints, vecValues);
    size_t nKept = 0;
    for (size_t t = 0; t < vecValues.size(); ++t) {
      if (vecValues[t] == 0.0 && !std::signbit(vecValues[t])) continue;
      vecValues[nKept++] = vecValues[t];
      vecAt.push_back(static_cast<uint32_t>(t));
    }
    vecValues.resize(nKept);
  });
}

void CXicMatcher::SweepPointsNonZero(const double* pMz, const double* pIntensity, size_t nPoints,
                                     std::vector<uint32_t>& vecAt, std::vector<double>& vecValues) const {
  const double* pLow = m_vecLow.data();
  const double* pHigh = m_vecHigh.data();
  // As SweepPoints. The windows point j reaches are [first, last], and both ends only move
  // forward from point to point: those of them reached before are the last ones listed, in
  // window order, and the others are new. Each window's points still arrive in ascending m/z.
  size_t nFirst = 0;
  size_t nListedEnd = 0;  // one past the highest window listed
  for (size_t j = 0; j < nPoints && nFirst < m_nNumeric; ++j) {
    const double dMz = pMz[j];
    nFirst = static_cast<size_t>(std::lower_bound(pHigh + nFirst, pHigh + m_nNumeric, dMz) - pHigh);
    size_t k = nFirst;
    if (k < nListedEnd) {
      double* pValue = vecValues.data() + (vecValues.size() - (nListedEnd - k));
      for (; k < nListedEnd && pLow[k] <= dMz; ++k, ++pValue)
        *pValue = m_eAggregate == EXicAggregate::Sum ? *pValue + pIntensity[j] : std::max(*pValue, pIntensity[j]);
    }
    for (; k < m_nNumeric && pLow[k] <= dMz; ++k) {
      // A window's first point: 0.0 plus it for the sum, as the plain loop starts from 0.0.
      vecValues.push_back(m_eAggregate == EXicAggregate::Sum ? 0.0 + pIntensity[j] : pIntensity[j]);
      vecAt.push_back(static_cast<uint32_t>(k));
      nListedEnd = k + 1;
    }
  }
  // Listed by window; the values belong to the targets in the order given.
  for (uint32_t& nAt : vecAt) nAt = static_cast<uint32_t>(m_vecOrder[nAt]);
}

void CXicMatcher::Sweep(const double* pMz, const double* pIntensity, size_t nPoints,
                        std::span<double> spanValues) const noexcept {
  // The first point at or above the current window's low end; low ends only grow along the
  // sorted targets, so it only moves forward.
  size_t nFirst = 0;
  for (size_t k = 0; k < m_vecOrder.size(); ++k) {
    const double dLow = m_vecLow[k];
    const double dHigh = m_vecHigh[k];
    nFirst = FirstAtOrAbove(pMz, nFirst, nPoints, dLow);
    double dValue = 0.0;
    if (m_eAggregate == EXicAggregate::Sum) {
      // Ascending m/z order, from 0.0: the order a plain loop over the window's points adds in.
      for (size_t j = nFirst; j < nPoints && pMz[j] <= dHigh; ++j) dValue += pIntensity[j];
    } else {
      // Profiles dip below zero in the noise: the largest of the points, not of them and 0.
      size_t j = nFirst;
      if (j < nPoints && pMz[j] <= dHigh) dValue = pIntensity[j++];
      for (; j < nPoints && pMz[j] <= dHigh; ++j) dValue = std::max(dValue, pIntensity[j]);
    }
    spanValues[m_vecOrder[k]] = dValue;
  }
}

void CXicMatcher::SweepPoints(const double* pMz, const double* pIntensity, size_t nPoints,
                              std::span<double> spanValues, unsigned char* pSeen) const noexcept {
  std::fill_n(spanValues.begin(), m_vecOrder.size(), 0.0);
  const double* pLow = m_vecLow.data();
  const double* pHigh = m_vecHigh.data();
  // The first window whose high end reaches the current point; points ascend, so it only moves
  // forward. The windows holding a point are those from there whose low end it reaches: high
  // ends ascend with the low ends, so none of them ends below the point.
  size_t nFirst = 0;
  for (size_t j = 0; j < nPoints && nFirst < m_nNumeric; ++j) {
    const double dMz = pMz[j];
    nFirst = static_cast<size_t>(std::lower_bound(pHigh + nFirst, pHigh + m_nNumeric, dMz) - pHigh);
    for (size_t k = nFirst; k < m_nNumeric && pLow[k] <= dMz; ++k) {
      double& dValue = spanValues[m_vecOrder[k]];
      // Each window's points arrive in ascending m/z, from 0.0 for the sum: the plain loop's order.
      if (m_eAggregate == EXicAggregate::Sum) {
        dValue += pIntensity[j];
      } else {
        dValue = pSeen[k] ? std::max(dValue, pIntensity[j]) : pIntensity[j];
        pSeen[k] = 1;
      }
    }
  }
}

}  // namespace ZENIT::QUERY
