#pragma once
// Numbers of the analysis data interface that callers branch on: error codes carried by the
// exceptions inside a CRetCode, report severities, analysis format numbers, data kinds and unit
// selectors, and the source unit names that every exception records.

#include <cstdint>

namespace ZENIT::VUDA {

// Error codes of CVUDABaseException and its family. A code is chosen at the throwing site and
// travels to the access layer, which maps 7, 48, 98 and 131 to its own exceptions; callers
// otherwise compare the exception class, not the code. Some numbers name two situations.
inline constexpr int32_t VUDAERR_GENERAL = 0;                // foundation failure, data item missing
inline constexpr int32_t VUDAERR_ZRL_READ = 6;               // foundation failure reading a record
inline constexpr int32_t VUDAERR_INTEGRITY = 7;              // a record's magic does not match
inline constexpr int32_t VUDAERR_NOT_IMPLEMENTED = 16;       // operation not provided
inline constexpr int32_t VUDAERR_INSTRUMENT_NOT_IMPLEMENTED = 17;
inline constexpr int32_t VUDAERR_OPERATOR_NOT_FOUND = 17;
inline constexpr int32_t VUDAERR_SPECTRUM_INDEX = 33;        // spectrum index out of range
inline constexpr int32_t VUDAERR_PARAMETER_INDEX = 36;       // parameter position out of range
inline constexpr int32_t VUDAERR_FACTORY = 48;               // no analysis format recognised
inline constexpr int32_t VUDAERR_FILE_SEARCH = 97;           // the format detection's search failed
inline constexpr int32_t VUDAERR_FILE_OPEN = 98;             // the analysis could not be opened
inline constexpr int32_t VUDAERR_METHOD_NOT_FOUND = 131;
inline constexpr int32_t VUDAERR_NO_LINE_DATA = 256;         // or no data of the requested kind
inline constexpr int32_t VUDAERR_NO_PROFILE_DATA = 257;
inline constexpr int32_t VUDAERR_UNIT = 272;                 // unit selector other than UNIT_DEFAULT
inline constexpr int32_t VUDAERR_NO_DATA_KIND = 288;         // GetSpecData without a data kind

// What CRetCode::GetErrorCode answers when it holds no exception of the VUDA family (success,
// or a foreign std::exception). Never a code of the family itself.
inline constexpr int32_t VUDAERR_NO_VUDA_CODE = -1;

// Severities of ReportException and ReportText. Reports reaching the threshold are logged; a
// warning or an error also lands in the current return code.
inline constexpr int32_t SEVERITY_MESSAGE = 1;
inline constexpr int32_t SEVERITY_WARNING = 2;
inline constexpr int32_t SEVERITY_ERROR = 3;
inline constexpr int32_t DEFAULT_REPORT_THRESHOLD = SEVERITY_ERROR;

// Results of the format detection. Only a format with a registered creator yields an analysis;
// the Zel implementation registers ANALYSIS_FORMAT_ZEL.
inline constexpr int32_t ANALYSIS_FORMAT_NONE = 0;
inline constexpr int32_t ANALYSIS_FORMAT_FID = 1;
inline constexpr int32_t ANALYSIS_FORMAT_ZEL = 4;
// Results that are accepted without creating an analysis (formats known but not read here).
inline constexpr int32_t ANALYSIS_FORMAT_SILENT_FIRST = 2;
inline constexpr int32_t ANALYSIS_FORMAT_SILENT_LAST = 8;

// The names the detection looks for, compared after conversion to upper case.
inline constexpr const char* ANALYSIS_FILE_ZEL = "ANALYSIS.ZEL";
inline constexpr const char* ANALYSIS_FILE_FID = "FID";

// Data kinds of ISpectrum::GetSpecData and of an ISpecData.
inline constexpr int32_t DATA_KIND_LINE = 1;     // the stored peak list
inline constexpr int32_t DATA_KIND_PROFILE = 2;  // one intensity per raw data point ("scan")

// The only unit selector served: mass-to-charge for X values, intensity for Y values.
inline constexpr int32_t UNIT_DEFAULT = 1;

// Source units recorded in exceptions, as the error texts name them.
inline constexpr const char* SOURCE_UNIT_FACTORY = "VUDA\\VUDAGeneric\\Factory";
inline constexpr const char* SOURCE_UNIT_STD_FILE_HELPER = "VUDA\\VUDAHelper\\StdFileHelper";
inline constexpr const char* SOURCE_UNIT_ZEL_FACTORY = "VUDA\\VUDAZel\\ZelFactory";
inline constexpr const char* SOURCE_UNIT_ZEL_IMPL = "VUDA\\VUDAZel\\ZelImpl";
inline constexpr const char* SOURCE_UNIT_ZEL_SAMPLE = "VUDA\\VUDAZel\\ZelSample";
inline constexpr const char* SOURCE_UNIT_ZEL_SPEC_COLLECTION = "VUDA\\VUDAZel\\ZelSpecCollection";
inline constexpr const char* SOURCE_UNIT_ZEL_SPECTRUM_DATA = "VUDA\\VUDAZel\\ZelSpectrumData";
inline constexpr const char* SOURCE_UNIT_ZEL_SPEC_PROXIES = "VUDA\\VUDAZel\\ZelSpecProxies";
inline constexpr const char* SOURCE_UNIT_ZEL_SPEC_DATA_IMPL = "VUDA\\VUDAZel\\ZelSpecDataImpl";
inline constexpr const char* SOURCE_UNIT_ZEL_VAR_TAB = "VUDA\\VUDAZel\\ZelVarTab";

}  // namespace ZENIT::VUDA
