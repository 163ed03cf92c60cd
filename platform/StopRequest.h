#pragma once
// Stopping a command that runs until it is told to: Ctrl-C, SIGTERM (and on Windows Ctrl-Break
// and closing the console) no longer end the process at once but set a flag the command polls,
// so that it can close what it holds and exit normally.

#include <string>

namespace ZENIT::PLATFORM {

// From now on the stop requests set the flag instead of ending the process. Idempotent.
void CatchStopRequests();

// Whether a stop request has come since CatchStopRequests.
bool StopRequested();

// Sets the flag as a stop request would (a command's own end, its tests).
void RequestStop();

// Asks the desktop to open the address in the user's browser and returns at once; false when
// nothing could be started. The address is one the program made, never outside input.
bool OpenInBrowser(const std::string& strUrl);

}  // namespace ZENIT::PLATFORM
