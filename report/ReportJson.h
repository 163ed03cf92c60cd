#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/ReportData.h"

namespace ZENIT::REPORT {

// Receives the page a piece at a time.
using FnWrite = std::function<void(std::string_view)>;

// Writes the data of the page as one compact JSON document: the analyses in order, each with its
// header, its spectrum columns and its arrays. Numbers are rounded to what a plot can show
// (m/z and retention times to 1e-4, intensities to 6 significant digits); non-finite numbers
// are null. Every '<', '>' and '&' in a text is escaped, so the document can stand inside an
// HTML script element whatever the analysis stores.
void WriteReportJson(const std::vector<SReportAnalysis>& vecAnalyses, const FnWrite& fnWrite);

// The header of one analysis alone, as WriteReportJson writes it: its texts and its spectra per
// MS level.
void WriteHeaderJson(const SReportAnalysis& analysis, const FnWrite& fnWrite);

// The spectra [nFirst, nLast) of one analysis (clamped to those it has), as one JSON object:
// "first" (the index of the first) and the columns WriteReportJson writes, for a page that
// already shows the spectra before them and appends these.
void WriteSpectraJson(const SReportAnalysis& analysis, size_t nFirst, size_t nLast, const FnWrite& fnWrite);

// The text as a JSON string literal safe inside an HTML script element, quotes included.
std::string ScriptSafeJsonString(std::string_view svUtf8);

}  // namespace ZENIT::REPORT
