#pragma once

#include <string>
#include <vector>

#include "export/AnalysisConverter.h"

namespace ZENIT::EXPORT {

struct SConversionJob {
  std::string strInput;   // analysis directory
  std::string strOutput;  // file to write
};

struct SJobOutcome {
  bool bOk = false;
  bool bCannotOpen = false;  // the analysis could not be opened at all
  std::string strError;
  std::string strReason;  // when it could not be opened: what the path is instead, or empty
  SConversionResult result;
};

// Runs up to nJobs conversions at once, each on options.nThreads workers of its own; with
// options.nThreads 0 every conversion gets an equal share of the cores (at least one), so that
// files at once and threads per file together do not oversubscribe the machine. A failing
// conversion does not stop the others. Outcomes come back in job order.
std::vector<SJobOutcome> RunConversions(const std::vector<SConversionJob>& vecJobs, const SConvertOptions& options,
                                        int nJobs, IConvertProgress* pProgress);

// The workers per conversion RunConversions uses for nThreads asked (0: a share of nCores).
int ThreadsPerConversion(int nThreads, int nJobs, size_t nFiles, int nCores) noexcept;

}  // namespace ZENIT::EXPORT
