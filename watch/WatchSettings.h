#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZENIT::WATCH {

// When the page and the lines raise an alert.
struct SAlertSettings {
  double dStallSeconds = 60.0;  // no new spectrum for this long while the acquisition runs
  double dTicFraction = 0.1;    // the newest MS1 TIC below this fraction of the running median
  int32_t nTicWindow = 50;      // MS1 spectra the running median is taken over
  int32_t nMs1Run = 20;         // this many MS1 spectra in a row without MS/MS (0: never)
};

// Where and how the watch server listens, and how often it looks at the analysis.
struct SWatchSettings {
  std::string strAddress = "127.0.0.1";
  int nPort = 8765;           // 0 picks a free port
  double dPollSeconds = 1.0;  // how often the analysis is counted again
  size_t nMaxClients = 64;    // pages connected at once; more are refused until one leaves
  SAlertSettings alerts;
};

}  // namespace ZENIT::WATCH
