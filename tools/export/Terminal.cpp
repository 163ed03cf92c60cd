// Terminal detection is the one operating-system question of the export. POSIX and the
// Windows C runtime (through mingw-w64's <unistd.h>) answer it with the same two calls, so it
// needs no platform-specific code here.
#include <unistd.h>

#include "tools/export/ConvertCommand.h"

namespace ZENIT::EXPORT {

bool IsTerminal(std::FILE* pStream) { return pStream && isatty(fileno(pStream)) != 0; }

}  // namespace ZENIT::EXPORT
