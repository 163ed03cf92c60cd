#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "export/ExportSpectrum.h"
#include "report/ReportData.h"
#include "watch/AcquisitionHealth.h"
#include "watch/WatchSettings.h"

namespace ZENIT::EXPORT {
class CAnalysisReader;
}

namespace ZENIT::WATCH {

// Follows one analysis while an acquisition may still be writing it: each Poll counts the
// spectra again through the access layer (which hands out only spectra whose blocks are all on
// disk) and reads those counted since into the page's columns. When a count did not grow, the
// analysis record is read: once it says the acquisition has stopped, the count taken after it is
// final, the container is checked once, and Poll reads nothing more. Not thread-safe: one thread
// polls.
class CAcquisitionFollower {
public:
  using CClock = std::chrono::steady_clock;

  // Opens the analysis (throws EXPORT::CCannotOpenError) and reads what it holds already. Without
  // bKeepLines the analysis keeps its columns only (no line spectra): for a follower that prints
  // lines and serves no page, over a long acquisition most of what it would hold.
  CAcquisitionFollower(const std::string& strPath, const REPORT::SReportHeader& header, const SAlertSettings& alerts,
                       bool bKeepLines = true);
  ~CAcquisitionFollower();
  CAcquisitionFollower(const CAcquisitionFollower&) = delete;
  CAcquisitionFollower& operator=(const CAcquisitionFollower&) = delete;

  // Reads the spectra written since the last poll; returns how many. Throws std::runtime_error
  // for a failure while reading.
  size_t Poll(CClock::time_point now = CClock::now());

  bool IsFinished() const noexcept { return m_eState != EContainerState::BeingWritten; }
  const REPORT::SReportAnalysis& Analysis() const noexcept { return m_analysis; }
  SHealth Health(CClock::time_point now = CClock::now()) const;

private:
  void ReadNewSpectra();
  bool ReadFinished() const;
  void CheckFinishedContainer();

  std::string m_strPath;
  std::unique_ptr<EXPORT::CAnalysisReader> m_pReader;  // none once finished
  REPORT::SReportAnalysis m_analysis;
  EXPORT::SExportSpectrum m_scratch;
  REPORT::SReportOptions m_options;
  SAlertSettings m_alerts;
  EContainerState m_eState = EContainerState::BeingWritten;
  std::string m_strIntegrity;
  CClock::time_point m_lastGrowth;
};

}  // namespace ZENIT::WATCH
