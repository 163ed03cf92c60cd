#pragma once
// Numbers of the text outputs (MGF, the command line's tables) in the form their values are
// stored in. An analysis keeps line masses and intensities and precursor masses as 32-bit floats;
// they reach the writers as doubles, and a double's shortest text shows 16 or 17 digits
// ("161.1999969482422" for the float 161.2). A value that is exactly a float is written in the
// float's shortest text, which reads back as that same float: what the analysis holds, in as few
// digits as it takes. Any other value gets the double's shortest text.
//
// The only floating-point formatting of these outputs is here, so that a build whose C++ library
// lacks floating-point std::to_chars has one place to replace.

#include <cstddef>
#include <string>

namespace ZENIT::EXPORT {

// Room StoredNumberChars needs.
inline constexpr size_t STORED_NUMBER_CHARS_MAX = 32;

// Writes the text of a finite value into pBuffer (STORED_NUMBER_CHARS_MAX bytes) and returns
// its end. Non-finite values are the caller's to spell, as each output has its own words.
char* StoredNumberChars(char* pBuffer, double dValue);

// The text appended; non-finite values as the XML and MGF outputs spell them ("NaN", "INF",
// "-INF").
void AppendStoredNumber(std::string& strOut, double dValue);

}  // namespace ZENIT::EXPORT
