#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/ReportData.h"
#include "report/ReportJson.h"
#include "watch/WatchSettings.h"

namespace ZENIT::WATCH {

// The container as the page names it: still being written by the acquisition, or finished and
// found intact or damaged by the container's own checks.
enum class EContainerState { BeingWritten, Intact, Damaged };

const char* ContainerStateName(EContainerState eState);

struct SAlert {
  std::string strKind;  // "stall", "tic" or "ms1-only": what the page keys its drawing on
  std::string strText;  // what it says, in a line
};

// How the acquisition is going, as the page's health bar shows it.
struct SHealth {
  EContainerState eState = EContainerState::BeingWritten;
  std::string strIntegrity;             // what checking the finished container found
  size_t nSpectra = 0;
  double dSpectraPerMinute = 0.0;       // over the last minute of retention time
  std::optional<double> secondsSinceLast;  // while it runs: since the count last grew
  std::vector<SAlert> vecAlerts;
};

// Spectra whose retention time lies within the minute before the newest one's: the rate the
// instrument scans at, the same for a live and a finished analysis.
double SpectraPerMinute(const REPORT::SReportAnalysis& analysis);

// The alerts the analysis raises: a stall (only while it is written, from secondsSinceLast), the
// newest full scan's TIC below the set fraction of the median of the full scans before it (once
// there are five), and the last nMs1Run spectra all full scans (a method that stopped
// fragmenting; one that never fragments raises it too, unless nMs1Run is 0).
std::vector<SAlert> FindAlerts(const REPORT::SReportAnalysis& analysis, const std::optional<double>& secondsSinceLast,
                               const SAlertSettings& settings);

// {"state":..., "integrity":..., "count":..., "perMinute":..., "sinceLast":... or null,
//  "finished":bool, "alerts":[{"kind":...,"text":...}...]}
void WriteHealthJson(const SHealth& health, const REPORT::FnWrite& fnWrite);

}  // namespace ZENIT::WATCH
