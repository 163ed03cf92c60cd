#pragma once
// Numbers of the analysis payloads that the writer produces: summary format tags, the module
// kind, the sub-record tags of a line payload's tagged area, the profile format tag and the fixed
// sizes of the payload layouts. Block types and data item numbers come from the container and
// record layers.

#include <cstddef>
#include <cstdint>

namespace ZENIT::ZELWRITER {

// Summary format tags, stored as the summary format item. Readers compare them as signed 32-bit
// values, so the order is 0xBFA00001 < ... < 0xBFA00004 < 0 (0 being the newest layout).
inline constexpr uint32_t SUMMARY_FORMAT_1 = 0xBFA00001;  // ticks only
inline constexpr uint32_t SUMMARY_FORMAT_2 = 0xBFA00002;  // + spectrum number, precursors
inline constexpr uint32_t SUMMARY_FORMAT_3 = 0xBFA00003;  // + 64-bit ticks, precursors
inline constexpr uint32_t SUMMARY_FORMAT_4 = 0xBFA00004;  // summary is final: 64-bit ticks used
inline constexpr uint32_t SUMMARY_FORMAT_0 = 0;           // newest, same fields as format 4

// Option 4 of the acquisition module block: which module kind the block describes.
inline constexpr uint32_t MODULE_KIND_ACQUISITION = 1000;

// Both spectrum payloads open with a header of 24 little-endian 32-bit words.
inline constexpr size_t PAYLOAD_HEADER_WORDS = 24;
inline constexpr size_t PAYLOAD_HEADER_SIZE = PAYLOAD_HEADER_WORDS * 4;

// Header words of a line payload.
inline constexpr size_t LINE_WORD_AREA_OFFSET = 2;
inline constexpr size_t LINE_WORD_AREA_LENGTH = 8;
inline constexpr size_t LINE_WORD_TICKS = 9;
inline constexpr size_t LINE_WORD_X_MIN = 10;
inline constexpr size_t LINE_WORD_X_MAX = 11;
inline constexpr size_t LINE_WORD_PEAK_COUNT = 14;
inline constexpr size_t LINE_WORD_SCAN_FACTOR_A = 17;
inline constexpr size_t LINE_WORD_SCAN_FACTOR_B = 18;

// Header words of a profile payload.
inline constexpr size_t PROFILE_WORD_TOTAL_SIZE = 0;
inline constexpr size_t PROFILE_WORD_FORMAT = 1;
inline constexpr size_t PROFILE_WORD_DATA_GAP = 12;  // intensities start at header end + this
inline constexpr size_t PROFILE_WORD_POINTS_PER_UNIT = 18;
inline constexpr size_t PROFILE_WORD_FIRST_INDEX = 20;
inline constexpr size_t PROFILE_WORD_LAST_INDEX = 21;
// Readers refuse a profile of more points, as no instrument's scan has that many.
inline constexpr uint32_t PROFILE_MAX_POINTS = uint32_t{1} << 20;

// Format word of a profile payload; any other value means one integer per point.
inline constexpr uint32_t PROFILE_FORMAT_PLAIN = 0;
inline constexpr uint32_t PROFILE_FORMAT_ZERO_RUN = 0x80030001;

// Sub-records of the tagged area: 16-bit length (whole sub-record), 16-bit tag, body.
inline constexpr size_t SUBRECORD_HEADER_SIZE = 4;
// A reader looks at a sub-record only while its start + 8 lies before the area's end, so every
// sub-record we write is longer than 8 bytes.
inline constexpr size_t SUBRECORD_MIN_SIZE = 12;
inline constexpr size_t SUBRECORD_MAX_SIZE = 0xFFFF;
inline constexpr uint16_t SUBRECORD_TAG_SCAN_INFO = 3;  // acquisition details readers skip
inline constexpr uint16_t SUBRECORD_TAG_VARIABLES = 8;
inline constexpr uint16_t SUBRECORD_TAG_PRECURSORS = 10;

// Forms of the precursor sub-record, stored at its byte 6.
inline constexpr uint16_t PRECURSOR_FORM_SHORT = 0xBFA0;  // up to four floats, 0.0 ends the list
inline constexpr uint16_t PRECURSOR_FORM_LONG = 0xBFA1;   // count, then that many floats
inline constexpr size_t PRECURSOR_SHORT_MAX = 4;

// Variable value types of the variable table.
inline constexpr uint32_t VARIABLE_TYPE_FLOAT = 1;
inline constexpr uint32_t VARIABLE_TYPE_INTEGER = 2;
inline constexpr uint32_t VARIABLE_TYPE_INTEGER_2 = 3;  // stored like 2; readers skip its values
inline constexpr uint32_t VARIABLE_TYPE_NONE = 5;       // no value follows

// Record names whose hash is the magic of the variable table records, and their versions.
inline constexpr const char* NAME_CGENERICVARTAB = "CGenericVarTab";
inline constexpr const char* NAME_CVARIABLEVAL = "CVariableVal";
inline constexpr uint16_t VARIABLEVAL_VERSION_MAJOR = 1;
inline constexpr uint16_t VARIABLEVAL_VERSION_MINOR = 1;

// Retention time ticks are 64 microseconds.
inline constexpr double SECONDS_PER_TICK = 6.4e-5;

// What the synthetic acquisitions share: the spacing of isotope peaks (13C - 12C), the scan
// modes their variable table enumerates, and the ID of the ion polarity variable.
inline constexpr double ISOTOPE_SPACING = 1.003355;
inline constexpr uint32_t SCAN_MODE_NORMAL = 1;
inline constexpr uint32_t SCAN_MODE_ENHANCED = 2;
inline constexpr uint32_t VARIABLE_ID_POLARITY = 7;

}  // namespace ZENIT::ZELWRITER
