#pragma once

#include <string>
#include <vector>

#include "tools/export/AnalysisConverter.h"

namespace ZENIT::EXPORT {

struct SConversionJob {
  std::string strInput;   // analysis directory
  std::string strOutput;  // file to write
};

struct SJobOutcome {
  bool bOk = false;
  bool bCannotOpen = false;  // the analysis could not be opened at all
  std::string strError;
  SConversionResult result;
};

// Runs conversions on up to nThreads threads at once, one file per thread, each with its own
// reader. A failing conversion does not stop the others. Outcomes come back in job order.
std::vector<SJobOutcome> RunConversions(const std::vector<SConversionJob>& vecJobs, const SConvertOptions& options,
                                        int nThreads, IConvertProgress* pProgress);

}  // namespace ZENIT::EXPORT
