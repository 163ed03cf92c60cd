#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/ReportData.h"
#include "report/ReportJson.h"

namespace ZENIT::REPORT {

// Writes the page of the analyses: one self-contained HTML file (chart library, style, script and
// data inline; it makes no request of any kind) that shows the first analysis and offers the
// others in a selector. svLive is markup of our own (a live page's style and script, never text
// from an analysis) placed after the page's script; a report has none.
void WriteReportPage(const std::vector<SReportAnalysis>& vecAnalyses, const FnWrite& fnWrite,
                     std::string_view svLive = {});

// The page's title: the analysis name, or the number of analyses.
std::string PageTitle(const std::vector<SReportAnalysis>& vecAnalyses);

}  // namespace ZENIT::REPORT
