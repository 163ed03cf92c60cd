#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ZENIT::VUDA::READ {

class IAnalysis;

// Makes the analysis of a directory in one format. It returns the new analysis or throws: a
// CVUDABaseException for what the caller should see, anything else for an unforeseen failure.
using FAnalysisCreator = std::function<std::shared_ptr<IAnalysis>(const std::string& strDirectory)>;

// The creators CreateAnalysis hands a detected format to. The generic layer cannot name the
// format implementations above it, so each registers itself, explicitly, before the first
// analysis is opened (the Zel implementation registers ANALYSIS_FORMAT_ZEL). Registering again
// replaces the creator; an empty creator removes the entry. Returns the creator it replaced.
// Safe to call from any thread, also while another thread opens an analysis.
FAnalysisCreator RegisterAnalysisFormat(int32_t nFormat, FAnalysisCreator fnCreator);

// The creator of a format; empty when none is registered.
FAnalysisCreator FindAnalysisFormat(int32_t nFormat);

}  // namespace ZENIT::VUDA::READ
