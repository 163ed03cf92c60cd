#include "tools/zelgen/ZelGenRun.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "zelwriter/AnalysisWriter.h"

namespace ZENIT::ZELGEN {

void RunZelGen(const SZelGenOptions& options, std::ostream& out) {
  const bool bCrash = options.oCrashAfterBlocks.has_value();
  ZELWRITER::CAnalysisWriter writer(options.strDirectory, options.settings, options.bLive || bCrash,
                                    options.bReplace);
  auto report = [&](const std::string& strLine) {
    if (!options.bQuiet) out << strLine << std::endl;
  };
  if (!options.bLive) {
    for (uint32_t k = 0; k < options.nSessions; ++k) {
      const uint64_t nTotal = options.nSpectra;
      const auto nShare =
          static_cast<uint32_t>(nTotal * (k + 1) / options.nSessions - nTotal * k / options.nSessions);
      writer.WriteSpectra(nShare);
      if (bCrash && k + 1 == options.nSessions) {
        writer.StopAfterBlocks(*options.oCrashAfterBlocks);
        report("stopped: " + writer.GetFilePath() + " with " + std::to_string(writer.GetSpectrumCount()) +
               " whole spectra");
        return;
      }
      writer.CloseSession();
    }
  } else {
    writer.CloseSession();
    report("running: records written, 0 spectra");
    bool bPaused = options.nPauseAfter == 0;
    while (writer.GetSpectrumCount() < options.nSpectra) {
      std::this_thread::sleep_for(std::chrono::milliseconds(options.nIntervalMs));
      if (!bPaused && writer.GetSpectrumCount() >= options.nPauseAfter) {
        bPaused = true;
        report("paused: " + std::to_string(options.nPauseMs) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(options.nPauseMs));
      }
      writer.WriteSpectra(std::min(options.nPerSession, options.nSpectra - writer.GetSpectrumCount()));
      writer.CloseSession();
      report("running: " + std::to_string(writer.GetSpectrumCount()) + " spectra");
    }
  }
  writer.Finish();
  report("finished: " + writer.GetFilePath() + " with " + std::to_string(writer.GetSpectrumCount()) +
         " spectra");
}

}  // namespace ZENIT::ZELGEN
