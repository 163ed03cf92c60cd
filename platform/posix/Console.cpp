/*
 * A null stream counts as no terminal; otherwise isatty checks its descriptor.
 */
#include "platform/Console.h"

#include <unistd.h>

namespace ZENIT::PLATFORM {

bool IsTerminal(std::FILE* pStream) noexcept { return pStream && ::isatty(::fileno(pStream)) != 0; }

}  // namespace ZENIT::PLATFORM
