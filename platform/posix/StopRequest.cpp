#include "platform/StopRequest.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

extern char** environ;

namespace ZENIT::PLATFORM {

namespace {

// Lock-free, so the handler may set it.
std::atomic<bool> g_bStop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) { g_bStop.store(true); }

}  // namespace

void CatchStopRequests() {
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking wait returns early and the command sees the flag sooner.
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  // A client that goes away mid-write must not end the server.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

bool StopRequested() { return g_bStop.load(); }

void RequestStop() { g_bStop.store(true); }

bool OpenInBrowser(const std::string& strUrl) {
  std::string strProgram = "xdg-open";
  char* argv[] = {strProgram.data(), const_cast<char*>(strUrl.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return false;
  // Reaped in the background: the opener may outlive a short command or end before it.
  std::thread([pid] {
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
  }).detach();
  return true;
}

}  // namespace ZENIT::PLATFORM
