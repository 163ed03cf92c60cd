#include "query/XicMatcher.h"

#include <algorithm>
#include <numeric>

namespace ZENIT::QUERY {

CXicMatcher::CXicMatcher(const std::vector<SXicTarget>& vecTargets, EXicAggregate eAggregate)
    : m_eAggregate(eAggregate), m_vecOrder(vecTargets.size()) {
  std::vector<double> vecLow(vecTargets.size()), vecHigh(vecTargets.size());
  for (size_t i = 0; i < vecTargets.size(); ++i) {
    const double dHalfWidth = vecTargets[i].tolerance.HalfWidth(vecTargets[i].dMz);
    vecLow[i] = vecTargets[i].dMz - dHalfWidth;
    vecHigh[i] = vecTargets[i].dMz + dHalfWidth;
  }
  std::iota(m_vecOrder.begin(), m_vecOrder.end(), size_t{0});
  std::stable_sort(m_vecOrder.begin(), m_vecOrder.end(), [&](size_t a, size_t b) { return vecLow[a] < vecLow[b]; });
  m_vecLow.reserve(vecTargets.size());
  m_vecHigh.reserve(vecTargets.size());
  for (size_t nTarget : m_vecOrder) {
    m_vecLow.push_back(vecLow[nTarget]);
    m_vecHigh.push_back(vecHigh[nTarget]);
  }
}

void CXicMatcher::Match(std::span<const double> spanMz, std::span<const double> spanIntensity,
                        std::span<double> spanValues) const noexcept {
  const size_t nPoints = std::min(spanMz.size(), spanIntensity.size());
  const double* pMz = spanMz.data();
  const double* pIntensity = spanIntensity.data();
  // The first point at or above the current window's low end; low ends only grow along the
  // sorted targets, so it only moves forward.
  size_t nFirst = 0;
  for (size_t k = 0; k < m_vecOrder.size(); ++k) {
    const double dLow = m_vecLow[k];
    const double dHigh = m_vecHigh[k];
    while (nFirst < nPoints && pMz[nFirst] < dLow) ++nFirst;
    double dValue = 0.0;
    if (m_eAggregate == EXicAggregate::Sum) {
      // Ascending m/z order, from 0.0: the order a plain loop over the window's points adds in.
      for (size_t j = nFirst; j < nPoints && pMz[j] <= dHigh; ++j) dValue += pIntensity[j];
    } else {
      for (size_t j = nFirst; j < nPoints && pMz[j] <= dHigh; ++j) dValue = std::max(dValue, pIntensity[j]);
    }
    spanValues[m_vecOrder[k]] = dValue;
  }
}

}  // namespace ZENIT::QUERY
