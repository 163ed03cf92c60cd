#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <ostream>

#include "export/AnalysisConverter.h"

namespace ZENIT::EXPORT {

// A one-line progress bar for a terminal: files done, spectra done of those known so far, and
// a bar of the spectra. Redrawn in place ('\r') at most a few times a second, from whichever
// converting thread advances it; Close clears the line so that later output starts clean.
class CProgressBar : public IConvertProgress {
public:
  CProgressBar(std::ostream& out, int64_t nFiles);
  ~CProgressBar() override;

  void AddSpectra(int64_t nSpectra) override;
  void SpectraDone(int64_t nSpectra) override;
  void FileDone() override;
  void Close();

  // The line for the given counts, without the leading '\r'.
  static std::string Line(int64_t nFilesDone, int64_t nFiles, int64_t nSpectraDone, int64_t nSpectra);

private:
  void Draw(bool bForce);

  std::ostream& m_out;
  const int64_t m_nFiles;
  std::atomic<int64_t> m_nFilesDone{0};
  std::atomic<int64_t> m_nSpectra{0};
  std::atomic<int64_t> m_nSpectraDone{0};
  std::mutex m_mutex;  // one writer of the line at a time
  std::chrono::steady_clock::time_point m_lastDraw{};
  size_t m_nLastWidth = 0;
  bool m_bClosed = false;
};

}  // namespace ZENIT::EXPORT
