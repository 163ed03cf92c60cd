#pragma once

#include <string_view>

namespace ZENIT::REPORT {

// The page with the chart library, its licence, the style and the script already in place, made
// at build time from web/report.html. What is left are the slots the writer fills: {{TITLE}}
// (HTML text), {{DATA}} (the JSON document inside a script element) and {{LIVE}} (what a live page
// adds after the script).
extern const std::string_view REPORT_PAGE_TEMPLATE;

}  // namespace ZENIT::REPORT
