#pragma once

#include <cstdint>
#include <string>

namespace ZENIT::VUDA {

// Receives the log lines of the analysis data interface (reports that reach the threshold). This
// default discards them. A replacement is called from every thread that reports, possibly at
// the same time, so it must be safe for concurrent calls.
class CVUDALogHandler {
public:
  virtual ~CVUDALogHandler() = default;
  virtual void Log(const std::string& /*strText*/, int32_t /*nSeverity*/) {}
};

}  // namespace ZENIT::VUDA
