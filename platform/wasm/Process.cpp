// A page starts no programs and has no signals to catch: the browser build's answers.

#include <atomic>
#include <cerrno>
#include <stdexcept>

#include "platform/Process.h"
#include "platform/StopRequest.h"

namespace ZENIT::PLATFORM {

int RunProcess(const std::vector<std::string>& vecArgs) {
  if (vecArgs.empty()) throw std::invalid_argument("no program to run");
  throw CProcessStartError(ENOSYS, vecArgs.front());
}

std::string PythonProgramName() { return "python3"; }

namespace {
std::atomic<bool> s_bStop{false};
}

void CatchStopRequests() {}
bool StopRequested() { return s_bStop.load(); }
void RequestStop() { s_bStop.store(true); }
bool OpenInBrowser(const std::string&) { return false; }

}  // namespace ZENIT::PLATFORM
