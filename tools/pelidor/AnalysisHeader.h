#pragma once

#include <string>

#include "report/ReportData.h"

namespace ZENIT::PELIDOR {

// The descriptive fields of an analysis as the report and the watch page head them (name,
// operator, sample, method, acquired), each the reason it cannot be read where it cannot; the
// container's integrity is left for the caller. Throws CAnalysisOpenError when the analysis
// cannot be opened.
REPORT::SReportHeader ReadHeaderFields(const std::string& strPath);

}  // namespace ZENIT::PELIDOR
