#include "export/IntensityFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>

namespace ZENIT::EXPORT {

namespace {

// Keeps the points for which bKeep(i, intensity) holds, in order. The predicate sees each
// point's position in the arrays as they were before this pass.
template <class TKeep>
void KeepPoints(std::vector<double>& vecMz, std::vector<double>& vecIntensity, TKeep&& bKeep) {
  size_t nOut = 0;
  const size_t nPoints = vecIntensity.size();
  for (size_t i = 0; i < nPoints; ++i) {
    if (!bKeep(i)) continue;
    vecMz[nOut] = vecMz[i];
    vecIntensity[nOut] = vecIntensity[i];
    ++nOut;
  }
  vecMz.resize(nOut);
  vecIntensity.resize(nOut);
}

// NaN ranks below every number, so that the ordering stays strict and weak.
double Rank(double dIntensity) noexcept {
  return std::isnan(dIntensity) ? -std::numeric_limits<double>::infinity() : dIntensity;
}

}  // namespace

void ApplyIntensityFilters(const SIntensityFilters& filters, std::vector<double>& vecMz,
                           std::vector<double>& vecIntensity, std::vector<size_t>& vecScratch) {
  if (vecMz.size() != vecIntensity.size()) throw std::logic_error("filtering arrays of different lengths");
  if (vecIntensity.empty()) return;
  // The base peak of the spectrum as read: the other filters do not move it.
  std::optional<double> dFractionThreshold;
  if (filters.dMinBasePeakFraction) {
    double dBase = -std::numeric_limits<double>::infinity();
    for (double d : vecIntensity) dBase = std::max(dBase, Rank(d));
    // A spectrum of negative noise alone keeps its highest point, as any other spectrum does.
    dFractionThreshold = dBase > 0.0 ? dBase * *filters.dMinBasePeakFraction : dBase;
  }

  if (filters.bDropExtraZeros) {
    // The left neighbour is remembered before its slot is overwritten; the right one is read
    // ahead of the writing position, so it is still the original.
    double dPrevious = 0.0;
    const size_t nLast = vecIntensity.size() - 1;
    KeepPoints(vecMz, vecIntensity, [&](size_t i) {
      const double dHere = vecIntensity[i];
      const bool bKeep = dHere != 0.0 || dPrevious != 0.0 || (i < nLast && vecIntensity[i + 1] != 0.0);
      dPrevious = dHere;
      return bKeep;
    });
  }
  if (filters.dMinIntensity) {
    const double dMin = *filters.dMinIntensity;
    KeepPoints(vecMz, vecIntensity, [&](size_t i) { return vecIntensity[i] >= dMin; });
  }
  if (dFractionThreshold) {
    const double dMin = *dFractionThreshold;
    KeepPoints(vecMz, vecIntensity, [&](size_t i) { return vecIntensity[i] >= dMin; });
  }
  if (filters.nMostIntense && vecIntensity.size() > static_cast<size_t>(*filters.nMostIntense)) {
    const size_t nKeep = static_cast<size_t>(*filters.nMostIntense);
    if (nKeep == 0) {
      vecMz.clear();
      vecIntensity.clear();
      return;
    }
    // Higher intensity first, then lower position: the nKeep-th point of this order is the
    // last one kept, and every point before it in the order is kept too.
    auto before = [](double dA, size_t nA, double dB, size_t nB) { return dA > dB || (dA == dB && nA < nB); };
    vecScratch.resize(vecIntensity.size());
    for (size_t i = 0; i < vecScratch.size(); ++i) vecScratch[i] = i;
    std::nth_element(vecScratch.begin(), vecScratch.begin() + static_cast<std::ptrdiff_t>(nKeep - 1), vecScratch.end(),
                     [&](size_t a, size_t b) { return before(Rank(vecIntensity[a]), a, Rank(vecIntensity[b]), b); });
    const size_t nLastKept = vecScratch[nKeep - 1];
    const double dLastKept = Rank(vecIntensity[nLastKept]);
    KeepPoints(vecMz, vecIntensity, [&](size_t i) {
      return i == nLastKept || before(Rank(vecIntensity[i]), i, dLastKept, nLastKept);
    });
  }
}

}  // namespace ZENIT::EXPORT
