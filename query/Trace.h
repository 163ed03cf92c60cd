#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZENIT::QUERY {

// The spectra a trace covers, in spectrum order. The traces of one XIC run that cover the same
// spectra (usually all of them) share one: a thousand targets then hold a thousand arrays of
// values, not three thousand arrays of which two thousand repeat the same spectra.
struct STraceAxis {
  std::vector<int32_t> vecIndex;         // 0-based spectrum index (scan number - 1)
  std::vector<double> vecRetentionTime;  // seconds
};

// One chromatogram or extracted-ion chromatogram: a value per spectrum of its axis. A copy
// shares the axis.
struct STrace {
  std::string strName;  // "TIC", "BPC", or the target's display name
  std::shared_ptr<STraceAxis> spAxis = std::make_shared<STraceAxis>();
  std::vector<double> vecIntensity;

  size_t Size() const noexcept { return vecIntensity.size(); }
  const std::vector<int32_t>& Index() const noexcept { return spAxis->vecIndex; }
  const std::vector<double>& RetentionTime() const noexcept { return spAxis->vecRetentionTime; }
  // For a trace whose axis is its own.
  void Append(int32_t nIndex, double dRetentionTime, double dIntensity) {
    spAxis->vecIndex.push_back(nIndex);
    spAxis->vecRetentionTime.push_back(dRetentionTime);
    vecIntensity.push_back(dIntensity);
  }
};

}  // namespace ZENIT::QUERY
