#include "platform/StopRequest.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "platform/win32/WideText.h"

namespace ZENIT::PLATFORM {

namespace {

std::atomic<bool> g_bStop{false};

// Runs on a thread of the console's own; returning TRUE keeps the process alive to stop itself.
// Closing the console gives a few seconds only, which is enough to close the connections.
BOOL WINAPI OnConsoleControl(DWORD nEvent) {
  switch (nEvent) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      g_bStop.store(true);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void CatchStopRequests() { ::SetConsoleCtrlHandler(&OnConsoleControl, TRUE); }

bool StopRequested() { return g_bStop.load(); }

void RequestStop() { g_bStop.store(true); }

bool OpenInBrowser(const std::string& strUrl) {
  const std::wstring wstrUrl = ToWide(strUrl);
  const auto nResult = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", wstrUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return nResult > 32;
}

}  // namespace ZENIT::PLATFORM
