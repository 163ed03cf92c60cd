#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZENIT::QUERY {

// One chromatogram or extracted-ion chromatogram: a value per spectrum it covers, in spectrum
// order. The three arrays have the same length.
struct STrace {
  std::string strName;                    // "TIC", "BPC", or the target's display name
  std::vector<double> vecRetentionTime;   // seconds
  std::vector<double> vecIntensity;
  std::vector<int32_t> vecIndex;          // 0-based spectrum index (scan number - 1)

  size_t Size() const noexcept { return vecIndex.size(); }
  void Append(int32_t nIndex, double dRetentionTime, double dIntensity) {
    vecIndex.push_back(nIndex);
    vecRetentionTime.push_back(dRetentionTime);
    vecIntensity.push_back(dIntensity);
  }
};

}  // namespace ZENIT::QUERY
