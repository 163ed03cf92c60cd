#pragma once
// Numbers of the Zel implementation: the analysis file name, the summary format tags and record
// layout, the keys under which the analysis' module and summaries are stored, and the fixed
// answers of the collection. Item numbers and record names are the record layer's
// (ZODS-Core/DataStorageService/Structs/StructsConstants.h).

#include <cstdint>

namespace ZENIT::VUDA::READ {

// The analysis file directly inside an analysis directory, joined with this separator.
inline constexpr const char* ZEL_FILE_NAME = "analysis.zel";
inline constexpr const char* ZEL_PATH_SEPARATOR = "\\";

// Summary format tags (data item 1000), compared as signed 32-bit values, so that
// FORMAT_1 < FORMAT_2 < FORMAT_3 < FORMAT_4 < 0; a missing tag reads as 0, the newest layout.
inline constexpr int32_t SUMMARY_FORMAT_1 = static_cast<int32_t>(0xBFA00001);  // ticks only, numbered by position
inline constexpr int32_t SUMMARY_FORMAT_2 = static_cast<int32_t>(0xBFA00002);  // + spectrum number
inline constexpr int32_t SUMMARY_FORMAT_3 = static_cast<int32_t>(0xBFA00003);  // + 64-bit ticks, precursors
inline constexpr int32_t SUMMARY_FORMAT_4 = static_cast<int32_t>(0xBFA00004);  // summary is final
inline constexpr int32_t SUMMARY_FORMAT_NONE = 0;

// Widths of the summary fields this system skips.
inline constexpr uint32_t SUMMARY_SKIP_FIELD_2 = 4;
inline constexpr uint32_t SUMMARY_SKIP_FIELD_4 = 16;
inline constexpr uint32_t SUMMARY_SKIP_FIELD_5 = 4;
inline constexpr uint32_t SUMMARY_SKIP_FIELD_6 = 4;
inline constexpr uint32_t SUMMARY_SKIP_FIELD_9 = 4;
inline constexpr uint32_t PRECURSOR_FLOAT_SIZE = 4;

// Retention times are stored as ticks of 64 microseconds.
inline constexpr double SECONDS_PER_TICK = 6.4e-5;

// Option 4 of the acquisition module block, tried in this order; option 3 is the module key.
inline constexpr int32_t MODULE_KIND_PRIMARY = 1000;
inline constexpr int32_t MODULE_KIND_SECONDARY = 5000;
inline constexpr uint32_t MODULE_KEY_NONE = 0;

// Option 4 of the summary blocks: the item they summarise (the line spectrum).
inline constexpr int32_t SUMMARY_ITEM = 2000;

// The analysis data items that are not per spectrum are stored as spectrum 0.
inline constexpr uint32_t ANALYSIS_ITEM_SPECTRUM = 0;

// Fixed answers: an analysis holds one collection, and a collection reports this kind.
inline constexpr int32_t ZEL_SPEC_COLLECTION_COUNT = 1;
inline constexpr int32_t ZEL_COLLECTION_KIND = 32;
inline constexpr int32_t ZEL_SAMPLE_NUMBER = 0;

}  // namespace ZENIT::VUDA::READ
