// pelidor chromatogram: the total ion current or base peak chromatogram of a selection.

#include <string>
#include <vector>

#include "query/Chromatogram.h"
#include "query/SelectionOptions.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"
#include "tools/pelidor/JsonWriter.h"
#include "tools/pelidor/OpenAnalysis.h"
#include "tools/pelidor/PelidorConstants.h"
#include "tools/pelidor/QueryOptions.h"

namespace ZENIT::PELIDOR {

namespace {

using namespace QUERY;

const char* const CHROMATOGRAM_NAME = "chromatogram";

// Parses the options, opens the analysis, takes both traces from ComputeChromatograms and writes
// the one asked for as JSON or TSV. The error stream goes unused: failures leave as exceptions,
// such as CUsageError here or the open error of COpenAnalysis, for the caller to report.
int RunChromatogram(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream&) {
  const SArguments arguments = ParseArguments(
      vecArgs, {OPTION_PROFILE, OPTION_TIC, OPTION_BPC},
      {OPTION_FORMAT, OPTION_THREADS, OPTION_MS_LEVEL, OPTION_SCANS, OPTION_RT, OPTION_PRECURSOR_MZ,
       OPTION_PRECURSOR_TOL},
      {"analysis directory"});
  // The parser lets both flags through, so this check refuses them together. With neither given,
  // bBasePeak is false and the TIC is written, the default the help text names.
  if (arguments.Has(OPTION_TIC) && arguments.Has(OPTION_BPC))
    throw CUsageError(std::string("give one of ") + OPTION_TIC + " and " + OPTION_BPC + ", not both");
  const bool bBasePeak = arguments.Has(OPTION_BPC);
  const EOutputFormat eFormat = OutputFormatOf(arguments);
  SQueryRun run = QueryRunOf(arguments);
  // ParseArguments has already thrown unless exactly one operand was given, so front() is the
  // analysis directory.
  const std::string& strPath = arguments.vecOperands.front();
  // Opened here so that an analysis that cannot be opened is told as such (exit 2); the
  // selection is read through it.
  COpenAnalysis analysis(strPath);
  // run keeps a pointer into analysis, so analysis must stay alive until ComputeChromatograms has
  // returned.
  run.pOpenSpectra = &analysis.Spectra();
  run.nOpenCount = analysis.Count();
  const SChromatograms chromatograms = ComputeChromatograms(strPath, run);
  const STrace& trace = bBasePeak ? chromatograms.bpc : chromatograms.tic;
  if (eFormat == EOutputFormat::Json) {
    CJsonWriter json(out);
    json.BeginObject();
    json.Member("chromatogram", trace.strName);
    WriteTraceMembers(json, trace);
    json.EndObject();
    json.Finish();
  } else {
    // The rows are built in one string and written at once, header first; a trace of size 0 writes
    // only the header line.
    std::string strRows = "scan\tretention_time\tintensity\n";
    for (size_t i = 0; i < trace.Size(); ++i) AppendTraceRow(strRows, trace, i);
    out << strRows;
  }
  out.flush();
  return EXIT_OK;
}

}  // namespace

// SELECTION_OPTIONS_HELP is made a std::string because two character pointers cannot be added. The
// entry below stores this string's c_str(), and since that entry is defined later in this file it
// is initialized after this string.
const std::string CHROMATOGRAM_HELP =
    "Usage: pelidor chromatogram <analysis directory> [--tic | --bpc] [options]\n"
    "\n"
    "The total ion current (--tic, the default: the sum of a spectrum's intensities) or the base\n"
    "peak chromatogram (--bpc: its highest intensity) of the selected spectra, one value per\n"
    "spectrum; a spectrum without data of the kind read counts 0.\n"
    "\n"
    "Spectra:\n" +
    std::string(SELECTION_OPTIONS_HELP) +
    "\n"
    "Output:\n" +
    QUERY_COMMON_HELP +
    "\n"
    "TSV columns: scan, retention_time (seconds), intensity. JSON: {\"chromatogram\": \"TIC\" or\n"
    "\"BPC\", \"scan\": [...], \"retention_time\": [...], \"intensity\": [...]}. A selection that matches\n"
    "no spectrum gives no rows.\n"
    "\n"
    "Exit status: 0 written; 1 the analysis cannot be read; 2 it cannot be opened; 64 a value\n"
    "that cannot be understood (the message names it).\n";

// Without extern, a const object at namespace scope would have internal linkage, and the
// declaration in Command.h could not reach it.
extern const SCommand CHROMATOGRAM_COMMAND = {CHROMATOGRAM_NAME, "total ion current or base peak chromatogram",
                                              CHROMATOGRAM_HELP.c_str(), &RunChromatogram};

}  // namespace ZENIT::PELIDOR
