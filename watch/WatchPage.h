#pragma once

#include <string>

#include "report/ReportData.h"

namespace ZENIT::WATCH {

// The page `pelidor watch` serves: the report page of the analysis with its header and no
// spectrum yet, and the live script that fills it from the server's event stream. Like the
// report it is one self-contained document; it asks nothing of any host but its own.
std::string WatchPage(const REPORT::SReportHeader& header);

}  // namespace ZENIT::WATCH
