#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zelwriter/AnalysisSettings.h"

namespace ZENIT::ZELGEN {

// What one zelgen invocation asks for.
struct SZelGenOptions {
  ZELWRITER::SAnalysisSettings settings;
  std::string strDirectory;
  uint32_t nSpectra = 30;
  uint32_t nSessions = 1;    // sessions the spectra are spread over (not live)
  bool bLive = false;        // append spectra in sessions over time, status 2 until the end
  uint32_t nIntervalMs = 1000;
  uint32_t nPerSession = 5;  // spectra per live session
  uint32_t nPauseAfter = 0;  // spectra after which a live acquisition stalls once (0: never)
  uint32_t nPauseMs = 0;     // how long it stalls
  // Set: a running acquisition that stops after the spectra and this many blocks of one more
  // scan (0 to 3), its last session left without directory.
  std::optional<uint32_t> oCrashAfterBlocks;
  // Set: the spectra are a full scan and an MS/MS scan of each tryptic peptide of the proteins
  // of this FASTA file, and strTruthFile lists which peptide each MS/MS scan shows.
  std::string strPeptidesFasta;
  std::string strTruthFile;  // default: peptides.tsv in the analysis directory
  bool bReplace = false;
  bool bQuiet = false;
  bool bHelp = false;
  bool bVersion = false;
};

// A command line that cannot be understood; what() says why.
class CUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name. Throws CUsageError for an unknown option, a
// missing or malformed value, a value out of range, or a missing or second directory (unless
// help or the version is asked for).
SZelGenOptions ParseCommandLine(const std::vector<std::string>& vecArgs);

// The text of --help: every option with its default.
std::string HelpText();

}  // namespace ZENIT::ZELGEN
