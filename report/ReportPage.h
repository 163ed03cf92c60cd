#pragma once

#include <string>
#include <vector>

#include "report/ReportData.h"
#include "report/ReportJson.h"

namespace ZENIT::REPORT {

// Writes the page of the analyses: one self-contained HTML file (chart library, style, script and
// data inline; it makes no request of any kind) that shows the first analysis and offers the
// others in a selector.
void WriteReportPage(const std::vector<SReportAnalysis>& vecAnalyses, const FnWrite& fnWrite);

// The page's title: the analysis name, or the number of analyses.
std::string PageTitle(const std::vector<SReportAnalysis>& vecAnalyses);

}  // namespace ZENIT::REPORT
