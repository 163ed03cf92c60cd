#pragma once
// What the query commands (xic, chromatogram, spectra) share: their output formats, the options
// every one of them reads, and the turning of a query's refusal into a usage error.

#include <string>
#include <utility>

#include "query/QueryError.h"
#include "query/QueryRun.h"
#include "query/Trace.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"

namespace ZENIT::PELIDOR {

inline constexpr const char* OPTION_FORMAT = "--format";
inline constexpr const char* OPTION_MZ = "--mz";
inline constexpr const char* OPTION_TARGETS = "--targets";
inline constexpr const char* OPTION_TOL = "--tol";
inline constexpr const char* OPTION_MAX = "--max";
inline constexpr const char* OPTION_TIC = "--tic";
inline constexpr const char* OPTION_BPC = "--bpc";

enum class EOutputFormat { Tsv, Json };

// --format tsv|json, tsv when absent.
EOutputFormat OutputFormatOf(const SArguments& arguments);

// The spectra and arrays a query reads: the selection options, --profile and --threads.
QUERY::SQueryRun QueryRunOf(const SArguments& arguments);

class CJsonWriter;
// A trace's points as the members "scan" (counted from 1), "retention_time" and "intensity" of
// the JSON object being written.
void WriteTraceMembers(CJsonWriter& json, const QUERY::STrace& trace);
// Point i of a trace as the end of a TSV row, "scan\tretention_time\tintensity\n", appended in
// place: a million rows built from temporaries cost more than the query.
void AppendTraceRow(std::string& strOut, const QUERY::STrace& trace, size_t i);

// Runs fn; a query's refusal of a value the user gave becomes a usage error (exit 64) with the
// same text.
template <class F>
auto RefusalsAsUsage(F&& fn) -> decltype(fn()) {
  try {
    return std::forward<F>(fn)();
  } catch (const QUERY::CQueryError& e) {
    throw CUsageError(e.what());
  }
}

// The help lines of --profile, --threads and --format, shared by the query commands.
inline constexpr const char* QUERY_COMMON_HELP =
    "  --profile              the profile spectra instead of the line spectra (peak lists)\n"
    "  --threads N            decode on N threads (default: one per core); results are the same\n"
    "  --format tsv|json      tab-separated columns under a header line (default), or JSON\n"
    "  -h, --help             show this text\n";

}  // namespace ZENIT::PELIDOR
