#pragma once

#include <cstdint>
#include <string>

#include "VUDA/VUDAZel/GenericVarTab.h"

namespace ZENIT::VUDA::ZEL {

// A variable's value as its description types it: a 32-bit float or a 32-bit integer.
struct SVariableNumber {
  bool bFloat = false;
  float fValue = 0.0f;
  int32_t nValue = 0;
};

// The text clients see for a value of a variable:
// - enumerated (keys not empty): the text of the first key whose number equals the value (a
//   float within 0.001); no match: the plain form;
// - format beginning with "D": a date yyyymmdd as "%2d.%02d.%4d" (day, month, year);
// - format beginning with "T": a time hhmm as "%2d:%02d";
// - format containing one of "diouxXc": the format applied to the value truncated to an integer;
// - else containing one of "feEgG": the format applied to the value as a double;
// - otherwise, and for an empty format: the plain form, "%f" for a float, "%ld" for an integer.
// A stored format is applied only when it holds exactly one conversion of those kinds with
// nothing but flags, a width and a precision of at most FORMAT_MAX_FIELD (and "%%" literals);
// anything else ("%s", "%n", "*", a length modifier, two conversions, a huge width) gives the
// plain form, so a format can never make the formatter read or write memory of its own choosing.
// Floats are truncated toward zero; a float outside the 32-bit range (or NaN) becomes INT32_MIN,
// as the x86 conversion instruction answers.
std::string MakeValueText(const CGenericVarTabEntry& entry, const SVariableNumber& value);

// The largest width or precision a stored format may ask for.
inline constexpr int FORMAT_MAX_FIELD = 99;

}  // namespace ZENIT::VUDA::ZEL
