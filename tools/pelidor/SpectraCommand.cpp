// pelidor spectra: a row per selected spectrum, what a user looks at before picking some.

#include <memory>
#include <string>
#include <vector>

#include "query/SelectionOptions.h"
#include "query/SpectrumListing.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"
#include "tools/pelidor/JsonWriter.h"
#include "tools/pelidor/NumberText.h"
#include "tools/pelidor/OpenAnalysis.h"
#include "tools/pelidor/PelidorConstants.h"
#include "tools/pelidor/QueryOptions.h"

namespace ZENIT::PELIDOR {

namespace {

using namespace QUERY;

const char* const SPECTRA_NAME = "spectra";

// Rows are written as they come, so a listing of any length needs memory for a few spectra.
int RunSpectra(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream&) {
  // The lists are the flags, the options that take a value, and the operand names; front() below
  // relies on the analysis directory operand being present.
  const SArguments arguments = ParseArguments(
      vecArgs, {OPTION_PROFILE},
      {OPTION_FORMAT, OPTION_THREADS, OPTION_MS_LEVEL, OPTION_SCANS, OPTION_RT, OPTION_PRECURSOR_MZ,
       OPTION_PRECURSOR_TOL},
      {"analysis directory"});
  // Format and run are parsed before the analysis is opened, so a bad value exits 64 without
  // touching the directory.
  const EOutputFormat eFormat = OutputFormatOf(arguments);
  SQueryRun run = QueryRunOf(arguments);
  const std::string& strPath = arguments.vecOperands.front();
  // Opened here so that an analysis that cannot be opened is told as such (exit 2); the
  // selection is read through it.
  COpenAnalysis analysis(strPath);
  // The run borrows the open spectra by pointer; analysis lives until the end of this function,
  // past both ListSpectra calls.
  run.pOpenSpectra = &analysis.Spectra();
  run.nOpenCount = analysis.Count();
  if (eFormat == EOutputFormat::Json) {
    CJsonWriter json(out);
    json.BeginObject();
    json.Key("spectra");
    json.BeginArray();
    // ListSpectra calls this once per selected spectrum, and each row becomes one object of the
    // spectra array as it arrives.
    ListSpectra(strPath, run, [&json](const SSpectrumRow& row) {
      json.BeginObject();
      json.Member("scan", row.Scan());
      json.Member("ms_level", row.nMsLevel);
      json.Member("retention_time", row.dRetentionTime);
      json.Key("precursors");
      json.NumberArray(row.vecPrecursors);
      json.Member("points", row.summary.nPoints);
      json.Member("tic", row.summary.dTotalIonCurrent);
      json.Key("base_peak_mz");
      // A spectrum with 0 points gets null for both base-peak members, so its summary's base-peak
      // values are never written.
      if (row.summary.nPoints > 0) json.Number(row.summary.dBasePeakMz);
      else json.Null();
      json.Key("base_peak_intensity");
      if (row.summary.nPoints > 0) json.Number(row.summary.dBasePeakIntensity);
      else json.Null();
      json.EndObject();
    });
    json.EndArray();
    json.EndObject();
    json.Finish();
  } else {
    // The header names the eight columns that each row fills, in this order.
    out << "scan\tms_level\tretention_time\tprecursors\tpoints\ttic\tbase_peak_mz\tbase_peak_intensity\n";
    // Precursors and a line spectrum's base peak are stored as floats; times, totals and
    // profile masses are computed.
    const bool bLine = run.nMode == QUERY::QUERY_MODE_LINE;
    auto peakText = [bLine](double dValue) { return bLine ? StoredFloatText(dValue) : DoubleText(dValue); };
    ListSpectra(strPath, run, [&out, &peakText](const SSpectrumRow& row) {
      std::string strPrecursors;
      for (double dPrecursor : row.vecPrecursors) {
        if (!strPrecursors.empty()) strPrecursors += ',';
        // Precursors use StoredFloatText in both modes: three precursors join as "a,b,c", and none
        // gives an empty field.
        strPrecursors += StoredFloatText(dPrecursor);
      }
      const bool bPeak = row.summary.nPoints > 0;
      // Each row is built as one string and written with a single <<; with no points the two
      // base-peak fields stay empty, which keeps eight columns.
      out << std::to_string(row.Scan()) + '\t' + std::to_string(row.nMsLevel) + '\t' + DoubleText(row.dRetentionTime) +
                 '\t' + strPrecursors + '\t' + std::to_string(row.summary.nPoints) + '\t' +
                 DoubleText(row.summary.dTotalIonCurrent) + '\t' + (bPeak ? peakText(row.summary.dBasePeakMz) : "") +
                 '\t' + (bPeak ? peakText(row.summary.dBasePeakIntensity) : "") + '\n';
    });
  }
  // Flushed so that all rows reach the stream before the exit status is returned.
  out.flush();
  return EXIT_OK;
}

}  // namespace

// Built during start-up from the shared selection and query help texts.
const std::string SPECTRA_HELP =
    "Usage: pelidor spectra <analysis directory> [options]\n"
    "\n"
    "One row per selected spectrum: what it is and what its arrays hold, to pick spectra by.\n"
    "\n"
    "Spectra:\n" +
    std::string(SELECTION_OPTIONS_HELP) +
    "\n"
    "Output:\n" +
    QUERY_COMMON_HELP +
    "\n"
    "TSV columns: scan (from 1), ms_level (1 for full scans), retention_time (seconds),\n"
    "precursors (their m/z, comma-separated), points, tic (the sum of the intensities),\n"
    "base_peak_mz and base_peak_intensity (empty for a spectrum without points). JSON: {\"spectra\":\n"
    "[...]} with an object per spectrum under the same names (null for no base peak). A selection\n"
    "that matches no spectrum gives no rows.\n"
    "\n"
    "Exit status: 0 written; 1 the analysis cannot be read; 2 it cannot be opened; 64 a value\n"
    "that cannot be understood (the message names it).\n";

// SPECTRA_HELP is defined earlier in this file, so it is constructed before c_str() is taken here,
// and the pointer stays valid for the program's life.
extern const SCommand SPECTRA_COMMAND = {SPECTRA_NAME, "a row per spectrum: scan, MS level, time, TIC, base peak",
                                         SPECTRA_HELP.c_str(), &RunSpectra};

}  // namespace ZENIT::PELIDOR
