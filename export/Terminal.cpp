/*
 * Forwards the export's terminal check to the platform's console query.
 */
#include "platform/Console.h"
#include "export/ConvertCommand.h"

namespace ZENIT::EXPORT {

bool IsTerminal(std::FILE* pStream) { return PLATFORM::IsTerminal(pStream); }

}  // namespace ZENIT::EXPORT
