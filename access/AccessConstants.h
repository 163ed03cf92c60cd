#pragma once
// The fixed texts and numbers of the access layer: error kinds and their message templates, the
// function texts its exceptions carry, the spectrum data modes, the parameter types and the
// parameters that reach clients.

#include <array>
#include <cstdint>
#include <string_view>

namespace ZENIT::CORVANEACCESS {

// Error kinds of RIXOBaseException; clients (and the automation layer) branch on them.
inline constexpr int32_t ERROR_KIND_NO_ANALYSIS = 0;
inline constexpr int32_t ERROR_KIND_CORRUPT = 1;
inline constexpr int32_t ERROR_KIND_SEEMS_CORRUPT = 2;
inline constexpr int32_t ERROR_KIND_UNEXPECTED = 3;

// Message templates by error kind; every "%1" stands for the analysis path.
inline constexpr std::string_view PATH_PLACEHOLDER = "%1";
inline constexpr std::string_view MESSAGE_NO_ANALYSIS = "The analysis %1 does not exist.";
inline constexpr std::string_view MESSAGE_CORRUPT = "The analysis file %1\\analysis.zel is corrupt.";
inline constexpr std::string_view MESSAGE_SEEMS_CORRUPT =
    "The analysis file %1\\analysis.zel seems to be corrupt.";
inline constexpr std::string_view MESSAGE_UNEXPECTED = "Something unexpected happened.";

// Function texts: the operation that raised an exception.
inline constexpr const char* FN_ACCESS_CONSTRUCTOR = "IAccess::IAccess";  // mapped open errors
inline constexpr const char* FN_CONSTRUCTOR = "Constructor";
inline constexpr const char* FN_GET_ANALYSIS_NAME = "GetAnalysisName";
inline constexpr const char* FN_GET_OPERATOR_NAME = "GetOperatorName";
inline constexpr const char* FN_GET_ANALYSIS_DATE_TIME = "GetAnalysisDateTime";
inline constexpr const char* FN_GET_SAMPLE_NAME = "GetSampleName";
inline constexpr const char* FN_GET_METHOD_NAME = "GetMethodName";
inline constexpr const char* FN_GET_SPECTRA_INTERFACE = "GetSpectraInterface";
inline constexpr const char* FN_GET_NUMBER_OF_SPECTRA = "GetNumberOfSpectra";
inline constexpr const char* FN_GET_XY_VALUES = "GetXYValuesForSpectrum";
inline constexpr const char* FN_GET_SPECTRUM_PARAMETERS = "GetSpectrumParameters";
inline constexpr const char* FN_GET_MSMS_LEVEL = "GetMSMSLevel";
inline constexpr const char* FN_GET_PARENTS = "GetParents";
inline constexpr const char* FN_GET_RETENTION_TIME = "GetRetentionTime";
inline constexpr const char* FN_EXTRACT_PARAMETERS = "ExtractParameters";

// Modes of ISpectra::GetXYValuesForSpectrum, equal to the data kinds they read.
inline constexpr int SPECTRUM_MODE_LINE = 1;
inline constexpr int SPECTRUM_MODE_PROFILE = 2;

// Defaults the per-spectrum operations return for an index they refuse.
inline constexpr int32_t MSMS_LEVEL_UNKNOWN = -1;
inline constexpr double RETENTION_TIME_UNKNOWN = 0.0;

// ISingleParameter::GetType.
inline constexpr int32_t PARAMETER_TYPE_NUMBER = 1;
inline constexpr int32_t PARAMETER_TYPE_TEXT = 2;

// The acquisition parameters clients see: an internal and a display name each for instrument
// type, ion polarity, ion source type and mass range mode. An entry is kept when either of its
// names is listed.
inline constexpr std::array<std::string_view, 8> PARAMETER_WHITELIST = {
    "iExtendedRange", "iIonNeg",      "iSourceType",     "iInstrType",
    "Instrument",     "Ion Polarity", "Mass Range Mode", "Ion Source Type"};

// Attributes of a variable table entry that the filter reads.
inline constexpr const char* ATTRIBUTE_DISPLAY_NAME = "displayname";
inline constexpr const char* ATTRIBUTE_INTERNAL_NAME = "internalname";
inline constexpr const char* ATTRIBUTE_GROUP = "group";

}  // namespace ZENIT::CORVANEACCESS
