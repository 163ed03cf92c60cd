/*
 * Turns the columns of a report analysis into the figures of the health bar. It derives a scan
 * rate from the retention times, and alerts from the stall time, the newest full scan's TIC and
 * the trailing run of MS levels. It then writes an SHealth as one JSON object. The functions keep
 * no state; a caller fills an SHealth from SpectraPerMinute and FindAlerts, then hands it to
 * WriteHealthJson.
 */
#include "watch/AcquisitionHealth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ZENIT::WATCH {

namespace {

// Fewer full scans than this before the newest say nothing about its TIC.
constexpr size_t TIC_MEDIAN_MINIMUM = 5;
constexpr double SECONDS_PER_MINUTE = 60.0;

// Fixed-point text with nDecimals digits, e.g. Rounded(37.5, 0) gives "38" under printf's rounding
// and Rounded(37.5, 1) gives "37.5".
std::string Rounded(double d, int nDecimals) {
  char sz[64];
  std::snprintf(sz, sizeof sz, "%.*f", nDecimals, d);
  return sz;
}

// JSON has no literal for NaN or infinity, so they become null; other values keep up to six
// significant digits, e.g. 1234567.0 gives "1.23457e+06".
std::string NumberJson(double d) {
  if (!std::isfinite(d)) return "null";
  char sz[64];
  std::snprintf(sz, sizeof sz, "%.6g", d);
  return sz;
}

}  // namespace

const char* ContainerStateName(EContainerState eState) {
  switch (eState) {
    case EContainerState::BeingWritten: return "being written";
    case EContainerState::Intact: return "intact";
    case EContainerState::Damaged: return "damaged";
  }
  // Reached only for a value outside the three enumerators.
  return "damaged";
}

// Counts the spectra, newest included, whose time is at least the newest minus 60 s; it does not
// divide by anything. E.g. times 0, 30, 60 and 61 give a threshold of 1, so 61, 60 and 30 count
// and 0 stops the walk: 3.
double SpectraPerMinute(const REPORT::SReportAnalysis& analysis) {
  const std::vector<double>& vecRt = analysis.vecRetentionTime;
  if (vecRt.empty()) return 0.0;
  const double dNewest = vecRt.back();
  // Retention times rise; walking back stops at the first one a minute older.
  size_t nCount = 0;
  // Counts down from size - 1 to 0 without the unsigned index wrapping.
  for (size_t i = vecRt.size(); i-- > 0;) {
    if (vecRt[i] < dNewest - SECONDS_PER_MINUTE) break;
    ++nCount;
  }
  return static_cast<double>(nCount);
}

std::vector<SAlert> FindAlerts(const REPORT::SReportAnalysis& analysis, const std::optional<double>& secondsSinceLast,
                               const SAlertSettings& settings) {
  std::vector<SAlert> vecAlerts;
  // Needs a value in secondsSinceLast, which is set only while the analysis is written; a
  // dStallSeconds of 0 or below turns the stall alert off.
  if (secondsSinceLast && settings.dStallSeconds > 0 && *secondsSinceLast >= settings.dStallSeconds) {
    vecAlerts.push_back({"stall", "no new spectrum for " + Rounded(*secondsSinceLast, 0) + " s (alert after " +
                                      Rounded(settings.dStallSeconds, 0) + " s)"});
  }

  // The newest full scan against the median of the window of full scans before it.
  const std::vector<int32_t>& vecLevel = analysis.vecMsLevel;
  std::vector<double> vecWindow;
  // A value equal to the size means that no full scan has been found yet.
  size_t nNewest = vecLevel.size();
  for (size_t i = vecLevel.size(); i-- > 0;) {
    if (vecLevel[i] != 1) continue;
    // The first full scan met from the end is the newest one; it is compared against the window,
    // not put into it.
    if (nNewest == vecLevel.size()) {
      nNewest = i;
      continue;
    }
    vecWindow.push_back(analysis.vecTotalIonCurrent[i]);
    // The window holds at most nTicWindow scans, and at least one; a window below
    // TIC_MEDIAN_MINIMUM never raises the alert.
    if (vecWindow.size() >= static_cast<size_t>(std::max(settings.nTicWindow, 1))) break;
  }
  if (nNewest < vecLevel.size() && vecWindow.size() >= TIC_MEDIAN_MINIMUM && settings.dTicFraction > 0) {
    // Partially orders the window around its middle index; for an even size this takes the upper
    // middle, e.g. 10, 20, 30, 40, 50, 60 gives index 3, which is 40.
    std::nth_element(vecWindow.begin(), vecWindow.begin() + vecWindow.size() / 2, vecWindow.end());
    const double dMedian = vecWindow[vecWindow.size() / 2];
    const double dTic = analysis.vecTotalIonCurrent[nNewest];
    // E.g. a fraction of 0.5 and a median of 40 put the limit at 20; a TIC of 15 raises the alert,
    // reported as "37.5 %".
    if (dTic < settings.dTicFraction * dMedian) {
      // The spectrum number is one-based.
      vecAlerts.push_back({"tic", "TIC of spectrum " + std::to_string(nNewest + 1) + " is " +
                                      Rounded(100.0 * dTic / dMedian, 1) + " % of the running median (alert below " +
                                      Rounded(100.0 * settings.dTicFraction, 0) + " %)"});
    }
  }

  // The size check comes before the iterator arithmetic, so a short analysis never reaches back
  // before begin(); an nMs1Run of 0 turns this alert off.
  if (settings.nMs1Run > 0 && vecLevel.size() >= static_cast<size_t>(settings.nMs1Run) &&
      std::all_of(vecLevel.end() - settings.nMs1Run, vecLevel.end(), [](int32_t n) { return n == 1; })) {
    vecAlerts.push_back({"ms1-only", "the last " + std::to_string(settings.nMs1Run) +
                                         " spectra are all MS1 scans: no MS/MS"});
  }
  return vecAlerts;
}

void WriteHealthJson(const SHealth& health, const REPORT::FnWrite& fnWrite) {
  // Text goes through ScriptSafeJsonString; counts and numbers are written bare.
  std::string strJson = "{\"state\":" + REPORT::ScriptSafeJsonString(ContainerStateName(health.eState));
  strJson += ",\"integrity\":" + REPORT::ScriptSafeJsonString(health.strIntegrity);
  strJson += ",\"count\":" + std::to_string(health.nSpectra);
  strJson += ",\"perMinute\":" + NumberJson(health.dSpectraPerMinute);
  strJson += ",\"sinceLast\":" + (health.secondsSinceLast ? NumberJson(*health.secondsSinceLast) : std::string("null"));
  strJson += ",\"finished\":";
  // Intact and Damaged both count as finished.
  strJson += health.eState == EContainerState::BeingWritten ? "false" : "true";
  strJson += ",\"alerts\":[";
  for (size_t i = 0; i < health.vecAlerts.size(); ++i) {
    if (i) strJson += ',';
    strJson += "{\"kind\":" + REPORT::ScriptSafeJsonString(health.vecAlerts[i].strKind) +
               ",\"text\":" + REPORT::ScriptSafeJsonString(health.vecAlerts[i].strText) + "}";
  }
  strJson += "]}";
  // The whole object reaches fnWrite in one call.
  fnWrite(strJson);
}

}  // namespace ZENIT::WATCH
