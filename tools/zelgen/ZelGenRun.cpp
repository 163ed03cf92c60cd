/*
 * Carries out a parsed zelgen request with CAnalysisWriter. A --peptides request goes to
 * RunPeptides, which writes each acquisition scan and a TSV naming each MS/MS scan's peptide.
 * Otherwise synthetic spectra are written either split over a fixed number of sessions, possibly
 * ending in an interrupted state, or live with sleeps between sessions. std::endl flushes each
 * progress line.
 */
#include "tools/zelgen/ZelGenRun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "zelwriter/AnalysisWriter.h"
#include "zelwriter/PeptideAcquisition.h"

namespace ZENIT::ZELGEN {

namespace {

// Reads the whole file as bytes. invalid_argument from parsing is rethrown as runtime_error
// prefixed with the path.
std::vector<ZELWRITER::SPeptide> ReadPeptides(const std::string& strFasta) {
  std::ifstream file(strFasta, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + strFasta);
  std::ostringstream text;
  text << file.rdbuf();
  std::vector<ZELWRITER::SPeptide> vecPeptides;
  try {
    vecPeptides = ZELWRITER::TrypticPeptides(ZELWRITER::ParseFasta(text.str()));
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(strFasta + ": " + e.what());
  }
  if (vecPeptides.empty()) throw std::runtime_error(strFasta + ": no tryptic peptide of 7 to 25 residues");
  return vecPeptides;
}

void RunPeptides(const SZelGenOptions& options, std::ostream& out) {
  ZELWRITER::CPeptideAcquisition acquisition(ReadPeptides(options.strPeptidesFasta), options.settings.content.nSeed,
                                             options.settings.content.dStartSeconds);
  // The third argument is false here, while RunZelGen passes true for --live or --crash-after.
  ZELWRITER::CAnalysisWriter writer(options.strDirectory, options.settings, false, options.bReplace);
  const std::string strTruth = options.strTruthFile.empty()
                                   ? (std::filesystem::path(options.strDirectory) / "peptides.tsv").string()
                                   : options.strTruthFile;
  std::ofstream truth(strTruth, std::ios::binary | std::ios::trunc);
  if (!truth) throw std::runtime_error("cannot write " + strTruth);
  truth << "scan\tpeptide\tprotein\tcharge\tprecursor_mz\n";
  truth.precision(10);
  for (uint32_t i = 0; i < acquisition.GetScanCount(); ++i) {
    writer.WriteScan(acquisition.Next());
    if (const ZELWRITER::SPeptide* pPeptide = acquisition.PeptideOf(i))
      truth << i + 1 << '\t' << pPeptide->strSequence << '\t' << pPeptide->strProtein << '\t' << pPeptide->nCharge << '\t'
            << pPeptide->PrecursorMz() << '\n';
  }
  // The truth stream is closed and checked before writer.Finish, so a failed truth write throws
  // before the analysis is finished.
  truth.close();
  if (!truth) throw std::runtime_error("cannot write " + strTruth);
  writer.Finish();
  if (!options.bQuiet)
    out << "finished: " << writer.GetFilePath() << " with " << writer.GetSpectrumCount() << " spectra, "
        << writer.GetSpectrumCount() / 2 << " peptides listed in " << strTruth << std::endl;
}

}  // namespace

void RunZelGen(const SZelGenOptions& options, std::ostream& out) {
  if (!options.strPeptidesFasta.empty()) {
    RunPeptides(options, out);
    return;
  }
  const bool bCrash = options.oCrashAfterBlocks.has_value();
  ZELWRITER::CAnalysisWriter writer(options.strDirectory, options.settings, options.bLive || bCrash,
                                    options.bReplace);
  auto report = [&](const std::string& strLine) {
    if (!options.bQuiet) out << strLine << std::endl;
  };
  if (!options.bLive) {
    for (uint32_t k = 0; k < options.nSessions; ++k) {
      const uint64_t nTotal = options.nSpectra;
      // Integer shares that add up to nSpectra exactly: 10 spectra over 3 sessions give 3, 3 and
      // 4. The arithmetic is 64-bit because nSpectra times the session count can exceed 32 bits.
      const auto nShare =
          static_cast<uint32_t>(nTotal * (k + 1) / options.nSessions - nTotal * k / options.nSessions);
      writer.WriteSpectra(nShare);
      // The last session is never closed: after StopAfterBlocks the function returns without
      // Finish.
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
    // Starting as already paused when nPauseAfter is 0 means no stall. The test runs before each
    // session, so the stall follows the session that reached nPauseAfter.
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
