#pragma once

#include <cstddef>
#include <string>

#include "report/ReportData.h"

namespace ZENIT::WATCH {

// One spectrum as a line of JSON for `pelidor watch --lines`, without the line break:
// {"index":0,"scan":1,"ms_level":1,"rt":30.5,"tic":...,"base_peak_mz":...,"base_peak_intensity":...}
// Numbers in their shortest exact form; a spectrum without points has a base peak of 0.
std::string SpectrumLine(const REPORT::SReportAnalysis& analysis, size_t nIndex);

}  // namespace ZENIT::WATCH
