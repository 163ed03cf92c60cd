/*
 * Formats numbers and MD5 digests for log lines, passes lines to the host's problem and
 * information reporters, and raises container errors as CDSSException with this unit's name and
 * the caller's line. Every helper is stateless.
 */
#include "ZODS-Core/DataStorageService/Tamrel/TamrelDiagnostics.h"

#include <cstdio>

#include "ZRL/ZRLGeneric/Coding.h"
#include "ZRL/ZRLGeneric/DSSException.h"
#include "ZRL/ZRLGeneric/FunctionProxy.h"

namespace Tamrel {

void LogProblem(const std::string& strLine) { ZENIT::ZRL::GENERIC::ReportProblemLine(strLine); }

void LogInformation(const std::string& strLine) { ZENIT::ZRL::GENERIC::ReportInformationLine(strLine); }

// The cast makes values above 2^31 print negative, as a C "%d" would: 0xFFFFFFFF gives "-1".
std::string Dec(uint32_t nValue) { return std::to_string(static_cast<int32_t>(nValue)); }

std::string Dec(int32_t nValue) { return std::to_string(nValue); }

std::string Hex08(uint32_t nValue) {
  char sz[16];
  // The 16-byte buffer holds "0x", eight hex digits and the 0 byte.
  std::snprintf(sz, sizeof sz, "0x%08lx", static_cast<unsigned long>(nValue));
  return sz;
}

std::string DigestBytes(const ZENIT::PLATFORM::Md5Digest& digest) {
  std::string str;
  char sz[8];
  for (uint8_t b : digest) {
    std::snprintf(sz, sizeof sz, " %02x", b);
    str += sz;
  }
  return str;
}

std::string DigestWords(const ZENIT::PLATFORM::Md5Digest& digest) {
  std::string str;
  char sz[16];
  for (size_t i = 0; i < digest.size(); i += 4) {
    // Each 4-byte slice is decoded by DecodeFixed32, so a 16-byte digest gives four groups.
    std::snprintf(sz, sizeof sz, " %08x", ZENIT::ZRL::GENERIC::DecodeFixed32(digest.data() + i));
    str += sz;
  }
  return str;
}

// The three braced arguments and false are passed empty as they stand.
void ThrowDSS(uint32_t nCode, const std::string& strText, const std::string& strPath,
              int32_t nLine) {
  throw ZENIT::ZRL::GENERIC::CDSSException(nCode, strText, strPath, {}, {}, {}, false,
                                           TAMREL_SOURCE_UNIT, nLine);
}

}  // namespace Tamrel
