#pragma once
// How the container reports: problem and information lines through the host-services hook,
// numbers formatted as the log lines show them, and CDSSException with a context text and the
// container path.

#include <cstdint>
#include <string>

#include "platform/Md5.h"

namespace Tamrel {

void LogProblem(const std::string& strLine);
void LogInformation(const std::string& strLine);

// Log lines print numbers as a C "%d" does, so values above 2^31 show negative.
std::string Dec(uint32_t nValue);
std::string Dec(int32_t nValue);
// "0x%08lx"
std::string Hex08(uint32_t nValue);
// The 16 bytes as " %02x" groups, and as four little-endian words in " %08x" groups.
std::string DigestBytes(const ZENIT::PLATFORM::Md5Digest& digest);
std::string DigestWords(const ZENIT::PLATFORM::Md5Digest& digest);

// The source unit that container exceptions name.
inline constexpr const char* TAMREL_SOURCE_UNIT = "ZODS-Core\\DataStorageService\\Tamrel\\Tamrel";

[[noreturn]] void ThrowDSS(uint32_t nCode, const std::string& strText, const std::string& strPath,
                           int32_t nLine);

}  // namespace Tamrel
