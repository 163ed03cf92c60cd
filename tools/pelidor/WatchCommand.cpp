// pelidor watch: follows an analysis while the acquisition writes it, as a live page served over
// HTTP or as one JSON line per spectrum.

#include <chrono>
#include <cmath>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "export/AnalysisReader.h"
#include "platform/StopRequest.h"
#include "tools/pelidor/AnalysisHeader.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"
#include "tools/pelidor/NumberText.h"
#include "tools/pelidor/OutputText.h"
#include "tools/pelidor/PelidorConstants.h"
#include "watch/AcquisitionFollower.h"
#include "watch/SpectrumLine.h"
#include "watch/WatchPage.h"
#include "watch/WatchServer.h"

namespace ZENIT::PELIDOR {

namespace {

const char* const WATCH_NAME = "watch";
// The waits between polls are cut into steps this long, so that a stop request is seen at once.
constexpr auto STOP_CHECK = std::chrono::milliseconds(50);

// An absent option gives the default without any range check; a given one must be a finite number
// spelled by the whole text and lie within [dLow, dHigh].
double NumberOption(const SArguments& arguments, const std::string& strOption, double dDefault, double dLow,
                    double dHigh) {
  const auto it = arguments.mapValues.find(strOption);
  if (it == arguments.mapValues.end()) return dDefault;
  size_t nUsed = 0;
  double dValue = 0.0;
  try {
    // stod throws on text that does not start with a number or on a value outside double; both
    // cases end as nUsed 0 and so as a usage error.
    dValue = std::stod(it->second, &nUsed);
  } catch (const std::exception&) {
    nUsed = 0;
  }
  // For example, "1.5s" uses 3 of its 4 chars and "inf" is not finite, so both are refused; --poll
  // 0.01 is below 0.05 and refused too.
  if (nUsed == 0 || nUsed != it->second.size() || !std::isfinite(dValue) || dValue < dLow || dValue > dHigh)
    throw CUsageError(strOption + " needs a number from " + DoubleText(dLow) + " to " + DoubleText(dHigh) +
                      ", not '" + it->second + "'");
  return dValue;
}

// The range is checked as a double before the whole-number test, so "8080.5" fails as not whole
// while "1e3" is accepted as 1000; the cast stays in range because the bounds are ints.
int WholeOption(const SArguments& arguments, const std::string& strOption, int nDefault, int nLow, int nHigh) {
  const double dValue = NumberOption(arguments, strOption, nDefault, nLow, nHigh);
  if (dValue != std::floor(dValue)) throw CUsageError(strOption + " needs a whole number");
  return static_cast<int>(dValue);
}

// Waits for the time, or less when a stop is requested; false then.
bool WaitUnlessStopped(std::chrono::duration<double> wait) {
  // steady_clock, so a change of the wall clock neither shortens nor stretches the wait.
  const auto end = std::chrono::steady_clock::now() + wait;
  while (!PLATFORM::StopRequested()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return true;
    // Sleeps at most STOP_CHECK per step: a 1 s wait takes about 20 steps, each followed by a stop
    // check.
    std::this_thread::sleep_for(std::min<std::chrono::duration<double>>(end - now, STOP_CHECK));
  }
  return false;
}

// Alerts go to standard error as lines of their own when they change, so that the lines on
// standard output stay one spectrum each.
void ReportAlerts(const WATCH::SHealth& health, std::vector<std::string>& vecShown, std::ostream& err) {
  // Alerts are compared by kind only. A changed text with the same kinds prints nothing. When all
  // alerts clear, the empty list is remembered, so the same alerts coming back print again.
  std::vector<std::string> vecNow;
  for (const WATCH::SAlert& alert : health.vecAlerts) vecNow.push_back(alert.strKind);
  if (vecNow == vecShown) return;
  for (const WATCH::SAlert& alert : health.vecAlerts) err << ErrorLine(WATCH_NAME, "alert: " + alert.strText) << '\n';
  err.flush();
  vecShown = std::move(vecNow);
}

int RunLines(WATCH::CAcquisitionFollower& follower, const WATCH::SWatchSettings& settings, std::ostream& out,
             std::ostream& err) {
  // nPrinted counts the spectra already written across polls, so each spectrum becomes one line
  // exactly once, in index order.
  size_t nPrinted = 0;
  std::vector<std::string> vecAlerts;
  for (;;) {
    // The analysis is fetched anew on each pass, after the previous Poll.
    const REPORT::SReportAnalysis& analysis = follower.Analysis();
    for (; nPrinted < analysis.Count(); ++nPrinted) out << WATCH::SpectrumLine(analysis, nPrinted) << '\n';
    out.flush();
    // A reader that went away (a pipe into head) ends the command like a stop request.
    if (!out) return EXIT_OK;
    ReportAlerts(follower.Health(), vecAlerts, err);
    // Finished is checked only after this pass's lines are out, so the last spectra are printed
    // before the return; a stop during the wait also returns 0.
    if (follower.IsFinished() || !WaitUnlessStopped(std::chrono::duration<double>(settings.dPollSeconds)))
      return EXIT_OK;
    // Polled after the wait; the next pass prints whatever it added.
    follower.Poll();
  }
}

int RunServer(WATCH::CAcquisitionFollower& follower, const REPORT::SReportHeader& header,
              const WATCH::SWatchSettings& settings, bool bOpen, std::ostream& out, std::ostream& err) {
  // A stop that came during setup ends the command before any port is opened.
  if (PLATFORM::StopRequested()) return EXIT_OK;
  WATCH::CWatchServer server(settings, WATCH::WatchPage(header));
  // Published before Start, so the first page served shows what was already read.
  server.Publish(follower.Analysis(), follower.Health());
  // Start returns the port being listened on, which with --port 0 is the free one that was picked.
  const int nPort = server.Start();
  const bool bIpv6 = settings.strAddress.find(':') != std::string::npos;
  const std::string strUrl = "http://" + (bIpv6 ? "[" + settings.strAddress + "]" : settings.strAddress) + ":" +
                             std::to_string(nPort) + "/";
  if (settings.strAddress != "127.0.0.1" && settings.strAddress != "::1" && settings.strAddress != "localhost") {
    err << ErrorLine(WATCH_NAME, "listening on " + settings.strAddress +
                                     ", which other machines may reach: anyone there can see this analysis")
        << '\n';
  }
  // endl flushes, so the address shows at once even when output is piped.
  out << "watching " << header.strName << " at " << strUrl << " (Ctrl-C stops)" << std::endl;
  if (bOpen && !PLATFORM::OpenInBrowser(strUrl)) err << ErrorLine(WATCH_NAME, "cannot open a browser") << '\n';

  bool bFollowing = true;
  while (WaitUnlessStopped(std::chrono::duration<double>(settings.dPollSeconds))) {
    // After a failure or the end of the acquisition, the loop still waits between stop checks, so
    // the server keeps serving until stopped.
    if (!bFollowing) continue;
    try {
      follower.Poll();
    } catch (const std::exception& e) {
      // What was read stays served; a spectrum that cannot be read will not read next time.
      err << ErrorLine(WATCH_NAME, "stopped following: " + TextFromPath(e.what())) << '\n';
      bFollowing = false;
    }
    // Published even after a failed Poll, so clients see the health and spectra read so far.
    server.Publish(follower.Analysis(), follower.Health());
    if (follower.IsFinished()) {
      out << "acquisition finished: " << follower.Analysis().Count() << " spectra; still serving" << std::endl;
      bFollowing = false;
    }
  }
  // Reached only once a stop has been requested.
  server.Stop();
  out << "stopped" << std::endl;
  return EXIT_OK;
}

int RunWatch(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err) {
  const SArguments arguments =
      ParseArguments(vecArgs, {"--open", "--lines"},
                     {"--port", "--bind", "--poll", "--stall", "--tic-fraction", "--ms1-run", "--max-clients"},
                     {"analysis directory"});
  WATCH::SWatchSettings settings;
  // Values 0 through 65535 are accepted, the whole port range; 0 is the free-port request.
  settings.nPort = WholeOption(arguments, "--port", settings.nPort, 0, 65535);
  if (const auto it = arguments.mapValues.find("--bind"); it != arguments.mapValues.end()) {
    // An empty --bind is refused here, before any server is made.
    if (it->second.empty()) throw CUsageError("--bind needs an address");
    settings.strAddress = it->second;
  }
  settings.dPollSeconds = NumberOption(arguments, "--poll", settings.dPollSeconds, 0.05, 3600);
  settings.alerts.dStallSeconds = NumberOption(arguments, "--stall", settings.alerts.dStallSeconds, 0, 86400);
  settings.alerts.dTicFraction = NumberOption(arguments, "--tic-fraction", settings.alerts.dTicFraction, 0, 1);
  settings.alerts.nMs1Run = WholeOption(arguments, "--ms1-run", settings.alerts.nMs1Run, 0, 1000000);
  settings.nMaxClients =
      static_cast<size_t>(WholeOption(arguments, "--max-clients", static_cast<int>(settings.nMaxClients), 1, 1000));
  const std::string& strPath = arguments.vecOperands.front();

  // From here a stop request ends the command at its next check, with exit status 0.
  PLATFORM::CatchStopRequests();
  const REPORT::SReportHeader header = ReadHeaderFields(strPath);
  // Held in an optional so that its constructor's cannot-open error can be caught here while the
  // object is still used after the try.
  std::optional<WATCH::CAcquisitionFollower> follower;
  try {
    // Lines name each spectrum's figures; its peaks only the page shows.
    follower.emplace(strPath, header, settings.alerts, !arguments.Has("--lines"));
  } catch (const EXPORT::CCannotOpenError& e) {
    err << ErrorLine(WATCH_NAME, TextFromPath(e.what())) << '\n';
    return EXIT_CANNOT_OPEN;
  }
  // --lines takes precedence, and --open is then ignored.
  if (arguments.Has("--lines")) return RunLines(*follower, settings, out, err);
  return RunServer(*follower, header, settings, arguments.Has("--open"), out, err);
}

}  // namespace

extern const SCommand WATCH_COMMAND = {
    WATCH_NAME, "a live page (or JSON lines) of an analysis while it is acquired",
    "Usage: pelidor watch <analysis directory> [options]\n"
    "\n"
    "Follows the analysis while the acquisition writes it (a finished one is shown the same way,\n"
    "and just stops growing). A spectrum is shown once all its data is on disk.\n"
    "\n"
    "By default serves one page over HTTP: the report's chromatograms per MS level, the MS/MS\n"
    "map and the newest spectrum, growing as spectra land, with the acquisition's health (spectra\n"
    "per minute, time since the last spectrum, the container's state) and alerts. The page needs\n"
    "nothing but this server; it is read-only. Ctrl-C (or SIGTERM) stops the server.\n"
    "\n"
    "Options:\n"
    "  --port N           port to listen on (default 8765; 0 picks a free one)\n"
    "  --bind ADDRESS     address to listen on (default 127.0.0.1: this machine only); another\n"
    "                     address lets other machines see the analysis, and a line says so\n"
    "  --open             open the page in the desktop's browser\n"
    "  --lines            serve nothing: print one JSON line per spectrum (index, scan, ms_level,\n"
    "                     rt, tic, base_peak_mz, base_peak_intensity) until the acquisition ends\n"
    "                     or the command is stopped; alerts go to standard error\n"
    "  --poll SECONDS     how often the analysis is counted again (default 1)\n"
    "  --stall SECONDS    alert when no spectrum lands for this long (default 60; 0 never)\n"
    "  --tic-fraction F   alert when a full scan's TIC falls below F times the median of the\n"
    "                     50 full scans before it (default 0.1; 0 never)\n"
    "  --ms1-run N        alert when the last N spectra are all full scans (default 20; 0 never)\n"
    "  --max-clients N    pages connected at once (default 64)\n"
    "  -h, --help         show this text\n"
    "\n"
    "Exit status: 0 stopped or, with --lines, the acquisition ended; 1 a failure; 2 the analysis\n"
    "cannot be opened.\n",
    &RunWatch};

}  // namespace ZENIT::PELIDOR
