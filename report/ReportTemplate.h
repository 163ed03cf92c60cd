#pragma once

#include <string_view>

namespace ZENIT::REPORT {

// The page with the chart library, its licence, the style and the script already in place, made
// at build time from web/report.html. What is left are the slots the writer fills: {{TITLE}}
// (HTML text) and {{DATA}} (the JSON document inside a script element).
extern const std::string_view REPORT_PAGE_TEMPLATE;

}  // namespace ZENIT::REPORT
