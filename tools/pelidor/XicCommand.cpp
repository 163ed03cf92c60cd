// pelidor xic: extracted-ion chromatograms of m/z values within a tolerance.

#include <optional>
#include <string>
#include <vector>

#include "query/SelectionOptions.h"
#include "query/SpectrumSelection.h"
#include "query/Xic.h"
#include "query/XicTarget.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"
#include "tools/pelidor/JsonWriter.h"
#include "tools/pelidor/OpenAnalysis.h"
#include "tools/pelidor/OutputText.h"
#include "tools/pelidor/PelidorConstants.h"
#include "tools/pelidor/QueryOptions.h"

namespace ZENIT::PELIDOR {

namespace {

using namespace QUERY;

const char* const XIC_NAME = "xic";

// Any CQueryError inside, from parsing or from the checks below, leaves as a usage error (exit
// 64). Targets keep the order given: every --mz first, then each --targets file's rows, file by
// file.
std::vector<SXicTarget> TargetsOf(const SArguments& arguments) {
  return RefusalsAsUsage([&] {
    std::optional<STolerance> optTolerance;
    // The tolerance is parsed once and shared, so a bad --tol is refused even when only --targets
    // is given.
    if (const std::optional<std::string> optText = arguments.Value(OPTION_TOL)) optTolerance = STolerance::Parse(*optText);
    std::vector<SXicTarget> vecTargets;
    const std::vector<std::string> vecMz = arguments.AllValues(OPTION_MZ);
    // --mz has no tolerance of its own, so it needs --tol; a targets file may do without, and
    // receives the optional for rows that give none.
    if (!vecMz.empty() && !optTolerance)
      throw CQueryError(std::string(OPTION_MZ) + " needs " + OPTION_TOL + ", as in --tol 10ppm or --tol 0.02da");
    for (const std::string& strMz : vecMz) {
      SXicTarget target;
      target.dMz = ParseMz(strMz);
      // optTolerance is set here: if it were absent while any --mz was given, the check above
      // would have thrown.
      target.tolerance = *optTolerance;
      vecTargets.push_back(std::move(target));
    }
    for (const std::string& strFile : arguments.AllValues(OPTION_TARGETS)) {
      std::vector<SXicTarget> vecFromFile = ReadTargetsFile(strFile, optTolerance);
      for (SXicTarget& target : vecFromFile) {
        // Names from a file pass through TextFromPath before they reach the output.
        target.strName = TextFromPath(target.strName);
        vecTargets.push_back(std::move(target));
      }
    }
    // This also refuses targets files that hold no rows when no --mz is given.
    if (vecTargets.empty())
      throw CQueryError(std::string("no target: give ") + OPTION_MZ + " with " + OPTION_TOL + ", or " + OPTION_TARGETS);
    return vecTargets;
  });
}

// A name as one TSV field: a tab or line break inside it (a JSON targets file may hold them)
// would split the row.
std::string TsvField(std::string strText) {
  // Each tab, LF or CR becomes a space, so "a\tb" gives "a b"; other characters stay.
  for (char& c : strText)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return strText;
}

// Rows are grouped by target: all of one trace's points, then the next trace's; each trace's rows
// are built in one string and written once.
void WriteTsv(std::ostream& out, const std::vector<STrace>& vecTraces) {
  out << "target\tscan\tretention_time\tintensity\n";
  for (const STrace& trace : vecTraces) {
    const std::string strName = TsvField(trace.strName);
    std::string strRows;
    for (size_t i = 0; i < trace.Size(); ++i) {
      strRows += strName;
      strRows += '\t';
      AppendTraceRow(strRows, trace, i);
    }
    out << strRows;
  }
}

// Trace t is paired with target t, so ComputeXics must return the traces in target order and no
// more of them than there are targets.
void WriteJson(std::ostream& out, const std::vector<STrace>& vecTraces, const std::vector<SXicTarget>& vecTargets) {
  CJsonWriter json(out);
  json.BeginObject();
  json.Key("traces");
  json.BeginArray();
  for (size_t t = 0; t < vecTraces.size(); ++t) {
    const STrace& trace = vecTraces[t];
    const SXicTarget& target = vecTargets[t];
    json.BeginObject();
    json.Member("target", trace.strName);
    json.Member("mz", target.dMz);
    json.Member("tol", target.tolerance.Text());
    WriteTraceMembers(json, trace);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.Finish();
}

int RunXic(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream&) {
  // --max is a flag; the rest take values, and --mz and --targets may repeat.
  const SArguments arguments = ParseArguments(
      vecArgs, {OPTION_PROFILE, OPTION_MAX},
      {OPTION_MZ, OPTION_TARGETS, OPTION_TOL, OPTION_FORMAT, OPTION_THREADS, OPTION_MS_LEVEL, OPTION_SCANS, OPTION_RT,
       OPTION_PRECURSOR_MZ, OPTION_PRECURSOR_TOL},
      {"analysis directory"});
  const EOutputFormat eFormat = OutputFormatOf(arguments);
  SQueryRun run = QueryRunOf(arguments);
  // Targets, files included, are read before the analysis opens, so their usage errors exit 64
  // first.
  const std::vector<SXicTarget> vecTargets = TargetsOf(arguments);
  const std::string& strPath = arguments.vecOperands.front();
  // Opened here so that an analysis that cannot be opened is told as such (exit 2); the
  // selection is read through it.
  COpenAnalysis analysis(strPath);
  run.pOpenSpectra = &analysis.Spectra();
  run.nOpenCount = analysis.Count();
  // Sum adds the intensities in each window, and Max takes the largest; the choice applies to
  // every target.
  const std::vector<STrace> vecTraces =
      ComputeXics(strPath, vecTargets, arguments.Has(OPTION_MAX) ? EXicAggregate::Max : EXicAggregate::Sum, run);
  if (eFormat == EOutputFormat::Json) WriteJson(out, vecTraces, vecTargets);
  else WriteTsv(out, vecTraces);
  out.flush();
  return EXIT_OK;
}

}  // namespace

// Built once at start-up, before any command runs: the option lines are shared with the other
// query commands.
const std::string XIC_HELP =
    "Usage: pelidor xic <analysis directory> --mz MZ [--mz MZ ...] --tol TOL [options]\n"
    "       pelidor xic <analysis directory> --targets FILE [--tol TOL] [options]\n"
    "\n"
    "For every target m/z, the intensities of the points within the tolerance of it, per spectrum:\n"
    "their sum (or with --max the largest), 0 where no point lies in the window. Full scans are\n"
    "read unless --ms-level or the target says otherwise; every spectrum read gives a value.\n"
    "\n"
    "Targets:\n"
    "  --mz MZ                a target m/z; repeat for more\n"
    "  --tol TOL              the window: \"10ppm\" or \"0.02da\" on each side; needed with --mz, and\n"
    "                         for the targets of a file that give none\n"
    "  --targets FILE         targets from a file: tab-separated with a header line naming the\n"
    "                         columns mz, tol, rt_start, rt_end, ms_level, name (mz required),\n"
    "                         or a JSON list of objects with those keys\n"
    "  --max                  the largest intensity in the window instead of the sum\n"
    "\n"
    "Spectra:\n" +
        std::string(SELECTION_OPTIONS_HELP) +
        "\n"
        "Output:\n" +
        QUERY_COMMON_HELP +
        "\n"
        "TSV columns: target (its name, or its m/z), scan, retention_time (seconds), intensity;\n"
        "one row per target and spectrum. JSON: {\"traces\": [{\"target\", \"mz\", \"tol\", \"scan\": [...],\n"
        "\"retention_time\": [...], \"intensity\": [...]}]}. A selection that matches no spectrum gives\n"
        "no rows.\n"
        "\n"
        "Exit status: 0 written; 1 the analysis cannot be read; 2 it cannot be opened; 64 a value\n"
        "that cannot be understood (the message names it).\n";

// XIC_HELP is defined above in this file, so it exists before its c_str() is taken.
extern const SCommand XIC_COMMAND = {XIC_NAME, "extracted-ion chromatograms of m/z values", XIC_HELP.c_str(), &RunXic};

}  // namespace ZENIT::PELIDOR
