#pragma once
// Runs pelidor commands in the test process and writes the analyses they read.

#include <sstream>
#include <string>
#include <vector>

#include "tools/pelidor/Command.h"
#include "zelwriter/AnalysisWriter.h"

namespace ZENIT::PELIDOR::TEST {

struct SRun {
  int nStatus = -1;
  std::string strOut;
  std::string strErr;
};

inline SRun RunTool(const std::vector<std::string>& vecArgs) {
  std::ostringstream out, err;
  SRun run;
  run.nStatus = RunPelidor(vecArgs, out, err);
  run.strOut = out.str();
  run.strErr = err.str();
  return run;
}

// A finished analysis of nSpectra spectra in the directory.
inline void WriteAnalysis(const std::string& strDirectory, const ZELWRITER::SAnalysisSettings& settings,
                          uint32_t nSpectra) {
  ZELWRITER::CAnalysisWriter writer(strDirectory, settings, false, true);
  writer.WriteSpectra(nSpectra);
  writer.Finish();
}

// The spectra such an analysis holds.
inline std::vector<ZELWRITER::SSyntheticSpectrum> WrittenSpectra(const ZELWRITER::SAnalysisSettings& settings,
                                                                 uint32_t nSpectra) {
  ZELWRITER::CSyntheticAcquisition acquisition(ZELWRITER::SyntheticSettingsFor(settings));
  std::vector<ZELWRITER::SSyntheticSpectrum> vecSpectra;
  for (uint32_t i = 0; i < nSpectra; ++i) vecSpectra.push_back(acquisition.Next());
  return vecSpectra;
}

}  // namespace ZENIT::PELIDOR::TEST
