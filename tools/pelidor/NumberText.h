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

// The same for the tables the commands print (TSV): a value that is exactly a 32-bit float, as
// analyses store masses and intensities, in the float's shortest form (161.2, not
// 161.1999969482422), any other as DoubleText does (export/StoredNumberText.h). JSON keeps
// DoubleText: its readers take numbers as doubles.
std::string StoredValueText(double dValue);
void AppendStoredValueText(std::string& strOut, double dValue);

// The calendar date and time of a count of seconds since 1970-01-01 00:00:00, as
// "YYYY-MM-DD HH:MM:SS", taking the count as it is (no time zone applied).
std::string DateTimeText(int64_t nSecondsSince1970);

}  // namespace ZENIT::PELIDOR
