#include "platform/PlatformFileException.h"
#include "platform/Process.h"

namespace ZENIT::PLATFORM {

// The message reads "cannot run '<program>': " followed by the system's text for the code.
CProcessStartError::CProcessStartError(int nOsError, const std::string& strProgram)
    : std::runtime_error("cannot run '" + strProgram + "': " + OsErrorText(nOsError)), m_nOsError(nOsError) {}

}  // namespace ZENIT::PLATFORM
