#pragma once
// Reporting of the analysis data interface: one process-wide set of handlers (threshold, log
// handler, error handler), created on first use. Handlers may be replaced while other threads
// report; a report always runs to its end with the handlers it started with.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "VUDA/VUDAGeneric/VUDAErrorHandler.h"
#include "VUDA/VUDAGeneric/VUDALogHandler.h"

namespace ZENIT::VUDA {

// Reports an exception with a severity of 1 (message), 2 (warning) or 3 (error). Reaching the
// threshold, it is logged as "<local %Y-%m-%d %H:%M:%S><prefix><what()>\n"; a warning goes on to
// the error handler's HandleError, an error to HandleFatalError, which by default make it the
// calling thread's current return code. Other severities are ignored.
void ReportException(const std::exception& exception, int32_t nSeverity);
// The same for an exception held by a shared handle, which the error handler stores as it is.
void ReportException(const std::shared_ptr<const std::exception>& spException, int32_t nSeverity);

// Hands the text unchanged to the log handler when the severity reaches the threshold.
void ReportText(const std::string& strText, int32_t nSeverity);

// The log line ReportException writes, with the local time of now.
std::string FormatLogLine(const std::string& strText, int32_t nSeverity);

// Installers return the handler they replace; nullptr installs the default again.
std::shared_ptr<CVUDALogHandler> SetLogHandler(std::shared_ptr<CVUDALogHandler> spHandler);
std::shared_ptr<CVUDAErrorHandler> SetErrorHandler(std::shared_ptr<CVUDAErrorHandler> spHandler);
int32_t SetReportThreshold(int32_t nThreshold) noexcept;
int32_t GetReportThreshold() noexcept;

}  // namespace ZENIT::VUDA
