#include "VUDA/VUDAGeneric/Report.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "platform/Clock.h"

namespace ZENIT::VUDA {

namespace {

constexpr const char* LOG_TIME_FORMAT = "%Y-%m-%d %H:%M:%S";

// The log prefix of a severity; nullptr for a severity that is not reported.
const char* SeverityPrefix(int32_t nSeverity) noexcept {
  switch (nSeverity) {
    case SEVERITY_MESSAGE: return " VUDA message: ";
    case SEVERITY_WARNING: return " VUDA warning: ";
    case SEVERITY_ERROR: return " VUDA error: ";
    default: return nullptr;
  }
}

// The process-wide handler object. The handlers are swapped under the mutex and used through
// copies of their handles, so a handler replaced during a report stays alive until that report
// is done with it.
class CReportHandlers {
public:
  struct SInUse {
    std::shared_ptr<CVUDALogHandler> spLog;
    std::shared_ptr<CVUDAErrorHandler> spError;
  };

  SInUse Get() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_spLog, m_spError};
  }

  std::shared_ptr<CVUDALogHandler> SetLog(std::shared_ptr<CVUDALogHandler> spHandler) {
    if (!spHandler) spHandler = std::make_shared<CVUDALogHandler>();
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_spLog, std::move(spHandler));
  }

  std::shared_ptr<CVUDAErrorHandler> SetError(std::shared_ptr<CVUDAErrorHandler> spHandler) {
    if (!spHandler) spHandler = std::make_shared<CVUDAErrorHandler>();
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_spError, std::move(spHandler));
  }

  // Read without the mutex: a report needs no consistent view of threshold and handlers.
  std::atomic<int32_t> m_nThreshold{DEFAULT_REPORT_THRESHOLD};

private:
  mutable std::mutex m_mutex;
  std::shared_ptr<CVUDALogHandler> m_spLog = std::make_shared<CVUDALogHandler>();
  std::shared_ptr<CVUDAErrorHandler> m_spError = std::make_shared<CVUDAErrorHandler>();
};

CReportHandlers& Handlers() {
  static CReportHandlers handlers;
  return handlers;
}

// TArg is what the error handler receives: the exception itself or its shared handle.
template <class TArg>
void Report(const TArg& arg, const std::exception& exception, int32_t nSeverity) {
  if (SeverityPrefix(nSeverity) == nullptr) return;
  CReportHandlers& handlers = Handlers();
  const CReportHandlers::SInUse inUse = handlers.Get();
  if (nSeverity >= handlers.m_nThreshold.load(std::memory_order_relaxed))
    inUse.spLog->Log(FormatLogLine(exception.what(), nSeverity), nSeverity);
  if (nSeverity == SEVERITY_WARNING)
    inUse.spError->HandleError(arg);
  else if (nSeverity == SEVERITY_ERROR)
    inUse.spError->HandleFatalError(arg);
}

}  // namespace

std::string FormatLogLine(const std::string& strText, int32_t nSeverity) {
  const char* pszPrefix = SeverityPrefix(nSeverity);
  const PLATFORM::SCalendarTime now = PLATFORM::ToLocalTime(PLATFORM::GetUnixTime());
  return PLATFORM::FormatCalendarTime(now, LOG_TIME_FORMAT) + (pszPrefix ? pszPrefix : " ") +
         strText + "\n";
}

void ReportException(const std::exception& exception, int32_t nSeverity) {
  Report(exception, exception, nSeverity);
}

void ReportException(const std::shared_ptr<const std::exception>& spException, int32_t nSeverity) {
  if (spException) Report(spException, *spException, nSeverity);
}

void ReportText(const std::string& strText, int32_t nSeverity) {
  CReportHandlers& handlers = Handlers();
  if (nSeverity < handlers.m_nThreshold.load(std::memory_order_relaxed)) return;
  handlers.Get().spLog->Log(strText, nSeverity);
}

std::shared_ptr<CVUDALogHandler> SetLogHandler(std::shared_ptr<CVUDALogHandler> spHandler) {
  return Handlers().SetLog(std::move(spHandler));
}

std::shared_ptr<CVUDAErrorHandler> SetErrorHandler(std::shared_ptr<CVUDAErrorHandler> spHandler) {
  return Handlers().SetError(std::move(spHandler));
}

int32_t SetReportThreshold(int32_t nThreshold) noexcept {
  return Handlers().m_nThreshold.exchange(nThreshold);
}

int32_t GetReportThreshold() noexcept { return Handlers().m_nThreshold.load(); }

}  // namespace ZENIT::VUDA
