/*
 * A test helper that diverts the logging of the analysis data interface into memory.
 * CCapturingLogHandler appends each logged text with its severity under a mutex. CLogCapture
 * installs such a handler and the given threshold, and keeps the handler and threshold that
 * SetLogHandler and SetReportThreshold return so its destructor can reinstall them.
 */
#pragma once
// Collects the log lines of the analysis data interface for the life of the object and puts the
// previous handler and threshold back afterwards.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "VUDA/VUDAGeneric/Report.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"

namespace ZENIT::VUDA::TEST {

class CCapturingLogHandler : public CVUDALogHandler {
public:
  void Log(const std::string& strText, int32_t nSeverity) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecLines.emplace_back(strText, nSeverity);
  }
  std::vector<std::pair<std::string, int32_t>> Lines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy so a test can inspect the lines while other threads keep logging into the
    // vector.
    return m_vecLines;
  }

private:
  mutable std::mutex m_mutex;
  std::vector<std::pair<std::string, int32_t>> m_vecLines;
};

class CLogCapture {
public:
  // The initialisers run in declaration order, so m_spHandler exists before SetLogHandler installs
  // it.
  explicit CLogCapture(int32_t nThreshold = DEFAULT_REPORT_THRESHOLD)
      : m_spHandler(std::make_shared<CCapturingLogHandler>()),
        m_spPrevious(SetLogHandler(m_spHandler)),
        m_nPreviousThreshold(SetReportThreshold(nThreshold)) {}
  ~CLogCapture() {
    SetLogHandler(m_spPrevious);
    SetReportThreshold(m_nPreviousThreshold);
  }
  CLogCapture(const CLogCapture&) = delete;
  CLogCapture& operator=(const CLogCapture&) = delete;

  std::vector<std::pair<std::string, int32_t>> Lines() const { return m_spHandler->Lines(); }

private:
  std::shared_ptr<CCapturingLogHandler> m_spHandler;
  std::shared_ptr<CVUDALogHandler> m_spPrevious;
  int32_t m_nPreviousThreshold;
};

}  // namespace ZENIT::VUDA::TEST
