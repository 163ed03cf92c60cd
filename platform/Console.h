#pragma once
// Questions about the process' standard streams.

#include <cstdio>

namespace ZENIT::PLATFORM {

// Whether the stream is an interactive terminal (a console window on Windows), so that
// tools show progress there and keep redirected output clean.
bool IsTerminal(std::FILE* pStream) noexcept;

}  // namespace ZENIT::PLATFORM
