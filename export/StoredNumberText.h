#pragma once
// Numbers of the text outputs (MGF, the command line's tables) that an analysis stores as 32-bit
// floats: line masses and intensities and precursor masses. They reach the writers as doubles,
// and a double's shortest text shows 16 or 17 digits ("161.1999969482422" for the float 161.2).
// Such a value is written in the float's shortest text, which reads back as that same float:
// what the analysis holds, in as few digits as it takes. Values computed from what is stored
// (retention times, sums, profile masses) keep the double's shortest text, written elsewhere.
//
// The only floating-point formatting of these outputs is here, so that a build whose C++ library
// lacks floating-point std::to_chars has one place to replace.

#include <cstddef>
#include <string>

namespace ZENIT::EXPORT {

// Room StoredFloatChars needs.
inline constexpr size_t STORED_FLOAT_CHARS_MAX = 32;

// Writes the text of a finite value the analysis stores as a float into pBuffer
// (STORED_FLOAT_CHARS_MAX bytes) and returns its end. A value that is not exactly a float after
// all gets the double's shortest text, so that nothing is ever lost. Non-finite values are the
// caller's to spell, as each output has its own words.
char* StoredFloatChars(char* pBuffer, double dValue);

// The text appended; non-finite values as the XML and MGF outputs spell them ("NaN", "INF",
// "-INF").
void AppendStoredFloat(std::string& strOut, double dValue);

}  // namespace ZENIT::EXPORT
