/*
 * Produces the HTML page by copying the built-in template through FnWrite and filling its slots
 * where they appear. The title is escaped, the JSON data is streamed straight through, and the
 * caller's live markup is written as is. Template text between slots goes out in pieces, so the
 * page is never assembled in memory.
 */
#include "report/ReportPage.h"

#include <stdexcept>
#include <string_view>

#include "report/ReportTemplate.h"

namespace ZENIT::REPORT {

namespace {

// The template's slots, each filled by one writer.
constexpr std::string_view SLOT_TITLE = "{{TITLE}}";
constexpr std::string_view SLOT_DATA = "{{DATA}}";
constexpr std::string_view SLOT_LIVE = "{{LIVE}}";

// Replaces <, >, & and the double quote with entities so the title reads as text.
std::string HtmlText(std::string_view sv) {
  std::string strOut;
  for (const char c : sv) {
    switch (c) {
      case '<': strOut += "&lt;"; break;
      case '>': strOut += "&gt;"; break;
      case '&': strOut += "&amp;"; break;
      case '"': strOut += "&quot;"; break;
      default: strOut += c;
    }
  }
  return strOut;
}

}  // namespace

std::string PageTitle(const std::vector<SReportAnalysis>& vecAnalyses) {
  // Any count other than one, including zero, gives "N analyses".
  if (vecAnalyses.size() == 1) return vecAnalyses.front().header.strName + " - Pelidor report";
  return std::to_string(vecAnalyses.size()) + " analyses - Pelidor report";
}

void WriteReportPage(const std::vector<SReportAnalysis>& vecAnalyses, const FnWrite& fnWrite, std::string_view svLive) {
  std::string_view svRest = REPORT_PAGE_TEMPLATE;
  while (!svRest.empty()) {
    // A "{{" that starts no known slot is written as is and scanning goes on two characters later.
    const size_t nSlot = svRest.find("{{");
    if (nSlot == std::string_view::npos) {
      fnWrite(svRest);
      break;
    }
    fnWrite(svRest.substr(0, nSlot));
    svRest.remove_prefix(nSlot);
    if (svRest.starts_with(SLOT_TITLE)) {
      fnWrite(HtmlText(PageTitle(vecAnalyses)));
      svRest.remove_prefix(SLOT_TITLE.size());
    } else if (svRest.starts_with(SLOT_DATA)) {
      // The JSON goes straight to fnWrite in its own flushed pieces and is never held as one
      // string.
      WriteReportJson(vecAnalyses, fnWrite);
      svRest.remove_prefix(SLOT_DATA.size());
    } else if (svRest.starts_with(SLOT_LIVE)) {
      fnWrite(svLive);
      svRest.remove_prefix(SLOT_LIVE.size());
    } else {
      // Not a slot: the embedded library's own text.
      fnWrite(svRest.substr(0, 2));
      svRest.remove_prefix(2);
    }
  }
}

}  // namespace ZENIT::REPORT
