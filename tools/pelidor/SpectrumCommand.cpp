// pelidor spectrum: the m/z and intensity columns of one spectrum.

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "access/AccessConstants.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"
#include "tools/pelidor/NumberText.h"
#include "tools/pelidor/OpenAnalysis.h"
#include "tools/pelidor/PelidorConstants.h"

namespace ZENIT::PELIDOR {

namespace {

using namespace CORVANEACCESS;

const char* const SPECTRUM_NAME = "spectrum";

// from_chars must consume the whole text: "12" gives 12, while "", "+5", " 12", "12a", "0" and a
// number past int32 are refused as usage errors.
int32_t ParseSpectrumNumber(const std::string& strText) {
  int32_t nNumber = 0;
  const char* pEnd = strText.data() + strText.size();
  const auto result = std::from_chars(strText.data(), pEnd, nNumber);
  if (result.ec != std::errc() || result.ptr != pEnd || nNumber < 1)
    throw CUsageError("spectrum number must be a whole number from 1 on, not '" + strText + "'");
  return nNumber;
}

int RunSpectrum(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err) {
  const SArguments arguments = ParseArguments(vecArgs, {OPTION_PROFILE}, {"analysis directory", "spectrum number"});
  // The number is checked before the analysis opens, so a bad number exits 64 even for a directory
  // that cannot be opened.
  const int32_t nNumber = ParseSpectrumNumber(arguments.vecOperands[1]);
  const bool bProfile = arguments.Has(OPTION_PROFILE);

  COpenAnalysis analysis(arguments.vecOperands[0]);
  // Numbers count from 1 and indexes from 0: with 100 spectra, 100 reads index 99, and 101 stops
  // here with exit 1.
  if (nNumber > analysis.Count()) {
    err << ErrorLine(SPECTRUM_NAME, "no spectrum " + std::to_string(nNumber) + ": the analysis holds " +
                                        std::to_string(analysis.Count()) + " spectra")
        << '\n';
    return EXIT_FAILED;
  }
  std::vector<double> vecMz, vecIntensity;
  // A false return means the spectrum has no data in the requested mode; this is reported with
  // exit 1, not 2.
  if (!analysis.Spectra().GetXYValuesForSpectrum(bProfile ? SPECTRUM_MODE_PROFILE : SPECTRUM_MODE_LINE, nNumber - 1,
                                                 &vecMz, &vecIntensity)) {
    err << ErrorLine(SPECTRUM_NAME, "spectrum " + std::to_string(nNumber) + " has no " +
                                        (bProfile ? "profile" : "line") + " data")
        << '\n';
    return EXIT_FAILED;
  }
  std::string strRows = "mz\tintensity\n";
  // Only as many rows as the shorter array holds, so unequal lengths never index past either
  // array.
  const size_t nRows = std::min(vecMz.size(), vecIntensity.size());
  // Line data goes through StoredFloatText and profile data through DoubleText; the whole table is
  // built before one write.
  for (size_t i = 0; i < nRows; ++i) strRows += bProfile ? DoubleText(vecMz[i]) + '\t' + DoubleText(vecIntensity[i]) + '\n'
                            : StoredFloatText(vecMz[i]) + '\t' + StoredFloatText(vecIntensity[i]) + '\n';
  out << strRows;
  out.flush();
  return EXIT_OK;
}

}  // namespace

extern const SCommand SPECTRUM_COMMAND = {
    SPECTRUM_NAME, "one spectrum's m/z and intensity as two columns",
    "Usage: pelidor spectrum <analysis directory> <spectrum number> [--profile]\n"
    "\n"
    "Writes the line spectrum (the stored peak list) of the spectrum, numbered from 1 as in\n"
    "'pelidor dump', as two tab-separated columns under the header line \"mz<TAB>intensity\".\n"
    "\n"
    "Options:\n"
    "  --profile    the profile spectrum instead: one row per data point\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 written; 1 no such spectrum, or no data of that kind; 2 the analysis cannot\n"
    "be opened.\n",
    &RunSpectrum};

}  // namespace ZENIT::PELIDOR
