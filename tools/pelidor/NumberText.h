#pragma once

#include <cstdint>
#include <string>

namespace ZENIT::PELIDOR {

// The shortest text that reads back as the same double (std::to_chars), with ".0" added when it
// would otherwise look like an integer, so that a reader can tell a measured value from a count.
// Non-finite values give "nan", "inf" or "-inf"; JSON output writes null for them instead.
std::string DoubleText(double dValue);
// The same, appended to strOut.
void AppendDoubleText(std::string& strOut, double dValue);

// For the tables the commands print (TSV): a value the analysis stores as a 32-bit float (line
// masses and intensities, precursors) in the float's shortest form, 161.2 rather than
// 161.1999969482422 (export/StoredNumberText.h), with ".0" as DoubleText adds it. JSON keeps
// DoubleText: its readers take numbers as doubles.
std::string StoredFloatText(double dValue);

// The calendar date and time of a count of seconds since 1970-01-01 00:00:00, as
// "YYYY-MM-DD HH:MM:SS", taking the count as it is (no time zone applied).
std::string DateTimeText(int64_t nSecondsSince1970);

}  // namespace ZENIT::PELIDOR
