#pragma once

#include <cstdarg>

namespace ZENIT::VNK {

// Receives every trace record of the calibration: a level (0 information, 2 notice, 7 strategy
// failure, 9 front failure) and a printf-style format with its arguments. Nothing the
// calibration does depends on what the sink does with a record.
using CalibTraceSink = void (*)(int nLevel, const char* szFormat, std::va_list args);

// Installs a process-wide sink and returns the previous one; nullptr restores the default sink,
// which discards everything. Safe to call while other threads are tracing: each record goes to
// either the old or the new sink, whole.
CalibTraceSink SetCalibTraceSink(CalibTraceSink pSink) noexcept;

// Sends one record to the installed sink; costs one atomic load while the default is installed.
void CalibTrace(int nLevel, const char* szFormat, ...) noexcept
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

} // namespace ZENIT::VNK
