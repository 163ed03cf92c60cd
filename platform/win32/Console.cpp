/*
 * Reports whether a C stream writes to a terminal; null gives false.
 */
#include "platform/Console.h"

#include <io.h>

namespace ZENIT::PLATFORM {

bool IsTerminal(std::FILE* pStream) noexcept { return pStream && ::_isatty(::_fileno(pStream)) != 0; }

}  // namespace ZENIT::PLATFORM
