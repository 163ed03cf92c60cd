#pragma once

#include <cstdint>
#include <memory>
#include <span>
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

// One chromatogram or extracted-ion chromatogram: a value per spectrum of its axis. Its values
// are an array of its own, or its part of one array that holds the values of every trace of an
// XIC run one after another. A thousand traces are then one allocation, which can be backed by
// huge pages and which glibc keeps for the next run of its size (up to 32 MiB), instead of a
// thousand small ones that go back to the system after every run and are faulted in again page
// by page. A copy shares the axis and the values.
struct STrace {
  std::string strName;  // "TIC", "BPC", or the target's display name
  std::shared_ptr<STraceAxis> spAxis = std::make_shared<STraceAxis>();

  size_t Size() const noexcept { return m_nSize; }
  const std::vector<int32_t>& Index() const noexcept { return spAxis->vecIndex; }
  const std::vector<double>& RetentionTime() const noexcept { return spAxis->vecRetentionTime; }
  std::span<const double> Intensity() const noexcept { return {m_spValues->data() + m_nOffset, m_nSize}; }
  std::span<double> Intensity() noexcept { return {m_spValues->data() + m_nOffset, m_nSize}; }

  // For a trace whose axis and values are its own.
  void Append(int32_t nIndex, double dRetentionTime, double dIntensity) {
    spAxis->vecIndex.push_back(nIndex);
    spAxis->vecRetentionTime.push_back(dRetentionTime);
    m_spValues->push_back(dIntensity);
    ++m_nSize;
  }
  // Its values are nSize of the shared array from nOffset on.
  void ShareValues(std::shared_ptr<std::vector<double>> spValues, size_t nOffset, size_t nSize) noexcept {
    m_spValues = std::move(spValues);
    m_nOffset = nOffset;
    m_nSize = nSize;
  }
  // The array the values are part of, for a caller that hands them on without copying (it keeps
  // the whole array alive).
  const std::shared_ptr<std::vector<double>>& ValuesOwner() const noexcept { return m_spValues; }

private:
  std::shared_ptr<std::vector<double>> m_spValues = std::make_shared<std::vector<double>>();
  size_t m_nOffset = 0;
  size_t m_nSize = 0;
};

}  // namespace ZENIT::QUERY
