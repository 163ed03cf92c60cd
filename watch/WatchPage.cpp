/*
 * Renders the report page for a single analysis that holds only the given header, passing
 * WATCH_MARKUP to the report writer and collecting its output in one string.
 */
#include "watch/WatchPage.h"

#include <vector>

#include "report/ReportPage.h"
#include "watch/WatchMarkup.h"

namespace ZENIT::WATCH {

std::string WatchPage(const REPORT::SReportHeader& header) {
  std::vector<REPORT::SReportAnalysis> vecAnalyses(1);
  vecAnalyses.front().header = header;
  std::string strPage;
  REPORT::WriteReportPage(vecAnalyses, [&](std::string_view sv) { strPage += sv; }, WATCH_MARKUP);
  return strPage;
}

}  // namespace ZENIT::WATCH
