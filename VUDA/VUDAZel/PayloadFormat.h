#pragma once
// Numbers of the stored spectrum payloads (line and profile data items) and of the variable
// table records as the Zel reader decodes them. Stored files depend on every value here. The
// data item numbers are the record layer's (ZODS-Core/DataStorageService/Structs).

#include <cstddef>
#include <cstdint>

namespace ZENIT::VUDA::ZEL {

// Both payloads open with little-endian 32-bit header words numbered from 0.
inline constexpr size_t PAYLOAD_WORD_SIZE = 4;

// Header words of a line payload.
inline constexpr size_t LINE_WORD_AREA_OFFSET = 2;    // byte offset of the tagged area
inline constexpr size_t LINE_WORD_AREA_LENGTH = 8;    // its length in bytes
inline constexpr size_t LINE_WORD_TICKS = 9;          // retention time, 64 us ticks
inline constexpr size_t LINE_WORD_X_MIN = 10;         // float
inline constexpr size_t LINE_WORD_X_MAX = 11;         // float
inline constexpr size_t LINE_WORD_PEAK_COUNT = 14;    // peaks follow the tagged area
inline constexpr size_t LINE_WORD_SCAN_FACTOR_A = 17; // float
inline constexpr size_t LINE_WORD_SCAN_FACTOR_B = 18; // float
inline constexpr size_t LINE_PEAK_SIZE = 8;           // mass and intensity, two floats

// Header words of a profile payload.
inline constexpr size_t PROFILE_WORD_TOTAL_SIZE = 0;
inline constexpr size_t PROFILE_WORD_FORMAT = 1;
inline constexpr size_t PROFILE_WORD_DATA_GAP = 12;        // data start = this + PROFILE_DATA_BASE
inline constexpr size_t PROFILE_WORD_POINTS_PER_UNIT = 18; // signed
inline constexpr size_t PROFILE_WORD_FIRST_INDEX = 20;     // signed
inline constexpr size_t PROFILE_WORD_LAST_INDEX = 21;      // signed
inline constexpr uint32_t PROFILE_DATA_BASE = 96;
// Any other format word means one signed 32-bit intensity per point.
inline constexpr uint32_t PROFILE_FORMAT_ZERO_RUN = 0x80030001;
// The most points a profile may claim. A zero-run coded payload of a few bytes can name any
// index range, and the vectors are sized by it, so this bound is what one spectrum may cost.
// It follows the instruments: an ion trap scans at most up to m/z 6000 (its extended range;
// the normal ranges end at 2000 to 3000), and its finest point spacing, in zoom scans, is about
// 0.01 mass units (100 points per unit; normal scans take 5 to 20). The widest scan at the
// finest spacing has 600,000 points; 2^20 leaves three quarters again as much room. At 16 bytes
// a point once decoded, a profile costs at most 16 MiB.
inline constexpr int64_t PROFILE_MAX_POINTS = int64_t{1} << 20;

// Sub-records of a line payload's tagged area: 16-bit length (the whole sub-record), 16-bit tag.
inline constexpr size_t SUBRECORD_HEAD_SIZE = 4;
// The walk looks at a sub-record only while its start + this lies before the area's end.
inline constexpr size_t SUBRECORD_WALK_MARGIN = 8;
inline constexpr uint16_t SUBRECORD_TAG_VARIABLES = 8;
inline constexpr uint16_t SUBRECORD_TAG_PRECURSORS = 10;

// Precursor sub-record: the form at byte 6 selects the layout.
inline constexpr size_t PRECURSOR_FORM_OFFSET = 6;
inline constexpr uint16_t PRECURSOR_FORM_SHORT = 0xBFA0;  // up to four floats from byte 8, 0.0 ends
inline constexpr uint16_t PRECURSOR_FORM_LONG = 0xBFA1;   // signed count at byte 12, floats from 16
inline constexpr size_t PRECURSOR_SHORT_OFFSET = 8;
inline constexpr size_t PRECURSOR_SHORT_MAX = 4;
inline constexpr size_t PRECURSOR_LONG_COUNT_OFFSET = 12;
inline constexpr size_t PRECURSOR_LONG_OFFSET = 16;

// Values sub-record: count at byte 8, (variable ID, 4 value bytes) pairs from byte 12.
inline constexpr size_t VALUES_COUNT_OFFSET = 8;
inline constexpr size_t VALUES_PAIRS_OFFSET = 12;
inline constexpr size_t VALUES_PAIR_SIZE = 8;

// Retention time of a line payload: ticks x the single-precision 64 us, minus a scan timing
// correction scaled by the single-precision 1e-6. Both constants are the float values widened,
// as the acquisition stored its times with them.
inline constexpr double LINE_SECONDS_PER_TICK = static_cast<double>(6.4e-5f);
inline constexpr double LINE_SCAN_CORRECTION_SCALE = static_cast<double>(1e-6f);

// Variable value types of the variable table.
inline constexpr uint32_t VARIABLE_TYPE_FLOAT = 1;
inline constexpr uint32_t VARIABLE_TYPE_INTEGER = 2;
inline constexpr uint32_t VARIABLE_TYPE_INTEGER_2 = 3;  // stored as an integer; its values are skipped
inline constexpr uint32_t VARIABLE_TYPE_NONE = 5;       // no value stored

// Record names whose hash is the magic of the variable table records, and their versions.
inline constexpr const char* NAME_CGENERICVARTAB = "CGenericVarTab";
inline constexpr const char* NAME_CVARIABLEVAL = "CVariableVal";
inline constexpr uint16_t VARIABLEVAL_VERSION_MAJOR = 1;
inline constexpr uint16_t VARIABLEVAL_VERSION_MINOR = 1;
// From this table version on, every entry carries its internal name.
inline constexpr uint16_t VARTAB_INTERNAL_NAME_MAJOR = 1;
inline constexpr uint16_t VARTAB_INTERNAL_NAME_MINOR = 1;
inline constexpr uint32_t VARTAB_ENTRY_VALUES = 4;

}  // namespace ZENIT::VUDA::ZEL
