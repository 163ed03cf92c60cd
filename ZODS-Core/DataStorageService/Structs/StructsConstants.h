#pragma once
// Numbers of the stored records and data items that the analysis layer reads: record class
// names (their hash is the record magic), the versions each reader accepts, data item numbers
// and the texts of the version failures. Stored files depend on every value here.

#include <cstdint>

namespace Tamrel {

// Record class names; CMagicNumber(name) is the magic every record opens with.
inline constexpr const char* NAME_ANALYSIS_DATA_ENTRY = "CAnalysisDataEntry";
inline constexpr const char* NAME_METHOD_DATA_ENTRY = "CMethodDataEntry";
inline constexpr const char* NAME_SAMPLE_DATA_ENTRY = "CSampleDataEntry";
inline constexpr const char* NAME_USER_ENTRY = "CUserEntry";

// A fresh record holds this in every integer that was not read.
inline constexpr uint32_t RECORD_UNSET = 0xFFFFFFFF;

// Acquisition status of the analysis record. While it is running, readers keep looking for
// spectra appended since they opened the file. Records older than 2.1 store none and read as
// ANALYSIS_STATUS_LEGACY.
inline constexpr uint32_t ANALYSIS_STATUS_RUNNING = 2;
inline constexpr uint32_t ANALYSIS_STATUS_FINISHED = 3;
inline constexpr uint32_t ANALYSIS_STATUS_LEGACY = 10;

// Places of the identifiers among the 14 values of the analysis record.
inline constexpr int ANALYSIS_VALUE_COUNT = 14;
inline constexpr int ANALYSIS_VALUE_METHOD_ID = 0;    // low, then high
inline constexpr int ANALYSIS_VALUE_SAMPLE_ID = 4;    // low, then high
inline constexpr int ANALYSIS_VALUE_OPERATOR_ID = 10; // low, then high

// Data item numbers (option 4 of an item block, type DATABLOCK_ANALYSIS_DATA_DATA).
inline constexpr uint32_t ITEM_SUMMARY_FORMAT = 1000;
inline constexpr uint32_t ITEM_VARIABLE_TABLE = 1010;
inline constexpr uint32_t ITEM_LINE_SPECTRUM = 2000;
inline constexpr uint32_t ITEM_PROFILE_SPECTRUM = 2010;
inline constexpr uint32_t ITEM_RESULT = 3000;

// Version failures of the method and sample records: code 22 with these texts and places.
inline constexpr const char* METHOD_VERSION_TEXT = "Found illegal magic number while reading MethodDataEntryFound";
inline constexpr const char* METHOD_SOURCE_UNIT = "ZODS-Core\\DataStorageService\\Structs\\DMgrDataStructMethod";
inline constexpr int32_t METHOD_VERSION_LINE = 150;
inline constexpr const char* SAMPLE_VERSION_TEXT = "Found illegal magic number while reading SampleDataEntry";
inline constexpr const char* SAMPLE_SOURCE_UNIT = "ZODS-Core\\DataStorageService\\Structs\\DMgrDataStructSamples";
inline constexpr int32_t SAMPLE_VERSION_LINE = 102;

}  // namespace Tamrel
