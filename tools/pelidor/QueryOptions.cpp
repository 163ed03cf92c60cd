/*
 * Turns a query command's arguments into an output format and a query run: the spectrum selection,
 * line or profile mode, and thread count. It also writes a trace's points as TSV rows or as JSON
 * members. The trace stores scans counted from 0, and both writers show them counted from 1.
 */
#include "tools/pelidor/QueryOptions.h"

#include <charconv>

#include "batch/OrderedWork.h"
#include "query/SelectionOptions.h"
#include "tools/pelidor/JsonWriter.h"
#include "tools/pelidor/NumberText.h"
#include "tools/pelidor/PelidorConstants.h"

namespace ZENIT::PELIDOR {

EOutputFormat OutputFormatOf(const SArguments& arguments) {
  const std::optional<std::string> optFormat = arguments.Value(OPTION_FORMAT);
  // An absent --format and the text tsv both give TSV; any other text, an empty one or "JSON"
  // included, is a usage error.
  if (!optFormat || *optFormat == "tsv") return EOutputFormat::Tsv;
  if (*optFormat == "json") return EOutputFormat::Json;
  throw CUsageError(std::string(OPTION_FORMAT) + " must be tsv or json, not '" + *optFormat + "'");
}

QUERY::SQueryRun QueryRunOf(const SArguments& arguments) {
  QUERY::SQueryRun run;
  QUERY::SSelectionOptionTexts texts;
  texts.optMsLevels = arguments.Value(QUERY::OPTION_MS_LEVEL);
  texts.optScans = arguments.Value(QUERY::OPTION_SCANS);
  texts.optRetentionTime = arguments.Value(QUERY::OPTION_RT);
  texts.optPrecursorMz = arguments.Value(QUERY::OPTION_PRECURSOR_MZ);
  texts.optPrecursorTolerance = arguments.Value(QUERY::OPTION_PRECURSOR_TOL);
  // A selection text that the query refuses leaves here as a usage error (exit 64), with the
  // query's own message.
  run.selection = RefusalsAsUsage([&] { return QUERY::ParseSelection(texts); });
  run.nMode = arguments.Has(OPTION_PROFILE) ? QUERY::QUERY_MODE_PROFILE : QUERY::QUERY_MODE_LINE;
  run.nThreads = arguments.PositiveNumber(OPTION_THREADS, BATCH::DefaultThreadCount());
  return run;
}

void AppendTraceRow(std::string& strOut, const QUERY::STrace& trace, size_t i) {
  char szScan[16];
  // The index is widened to 64 bits before the 1 is added, so even the largest int32 index cannot
  // overflow; 16 chars hold any such number.
  const auto result = std::to_chars(szScan, szScan + sizeof szScan, int64_t{trace.Index()[i]} + 1);
  strOut.append(szScan, result.ptr);
  strOut += '\t';
  AppendDoubleText(strOut, trace.RetentionTime()[i]);
  strOut += '\t';
  AppendDoubleText(strOut, trace.Intensity()[i]);
  strOut += '\n';
}

void WriteTraceMembers(CJsonWriter& json, const QUERY::STrace& trace) {
  json.Key("scan");
  json.BeginArray();
  for (int32_t nIndex : trace.Index()) json.Integer(int64_t{nIndex} + 1);
  json.EndArray();
  json.Key("retention_time");
  json.NumberArray(trace.RetentionTime());
  json.Key("intensity");
  json.NumberArray(trace.Intensity());
}

}  // namespace ZENIT::PELIDOR
