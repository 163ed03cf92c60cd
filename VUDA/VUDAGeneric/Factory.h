#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/RetCode.h"

namespace ZENIT::VUDA::READ {

// Opens the analysis in a directory: detects its format and hands the directory to the creator
// registered for it (AnalysisFormatRegistry.h). Never throws for a failure below: the returned
// CRetCode holds the exception reported last and spAnalysis stays empty. Formats 2, 3 and 5 to 8
// are accepted with success and no analysis; no format, FID, an unknown one, or a format whose
// creator is not registered give CVUDAFactoryException code 48.
CRetCode CreateAnalysis(std::shared_ptr<IAnalysis>& spAnalysis, const std::string& strDirectory);

// The format of the directory tree: ANALYSIS_FORMAT_ZEL when a file "ANALYSIS.ZEL" (any letter
// case) lies anywhere below it, else ANALYSIS_FORMAT_FID for a file "FID", else
// ANALYSIS_FORMAT_NONE. A search that fails is reported (CVUDAFileException code 97, severity 3)
// and counts as not found.
int32_t DetectAnalysisFormat(const std::string& strDirectory);

}  // namespace ZENIT::VUDA::READ
