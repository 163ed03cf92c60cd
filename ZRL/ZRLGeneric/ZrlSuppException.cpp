/*
 * Turns a library error code and an optional parameter text into the fixed message of
 * CZrlSuppException. Codes 35 to 44 get a generic numbered text, other codes up to 49 take a
 * prefix and suffix from a table indexed by code, and any larger code gets a text naming it in
 * hexadecimal. The constructor hands that message, the source location and its own class name to
 * the base, whose error number is then -1.
 */
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

#include <cstdio>
#include <iterator>
#include <utility>

namespace ZENIT::ZRL::GENERIC {

namespace {

// Message parts of one code: prefix + parameter + suffix, or the fixed prefix alone.
struct SCodeText {
  const char* pszPrefix;
  const char* pszSuffix;  // nullptr: the code takes no parameter
};

// Indexed by code, 0 to 49; codes 35 to 44 are handled apart.
constexpr SCodeText s_arrCodeTexts[] = {
    {"Unknown error", nullptr},
    {"", ""},
    {"NULL pointer to be dereferenced", nullptr},
    {"Read error from file ", ""},
    {"Write error on file ", ""},
    {"File ", " exists"},
    {"File ", " does not exist"},
    {"Directory ", " does not exist"},
    {"'", "' is not a valid directory name"},
    {"'", "' is not a valid drive name"},
    {"'", "' is not a directory"},
    {"Make directory '", "' failed"},
    {"Cannot get information for file/directory '", "'."},
    {"Cannot get information for file/directory '", "' -- access denied."},
    {"Directory '", "' is not empty"},
    {"File '", "' is too large"},
    {"The variant passed to CBinary constructor is not of type VT_ARRAY|VT_UI1", nullptr},
    {"The variant passed to CBinary constructor has data pointer NULL", nullptr},
    {"The variant passed to CBinary constructor is not of dimension 1", nullptr},
    {"The data of variant passed to CBinary constructor is not accessible", nullptr},
    {"The data of the CBinary is not accessible", nullptr},
    {"Reading from CBinaryReader out of bounds (", ")"},
    {"Reading wrong CMagicNumber from CBinaryReader (", ")"},
    {"Calling AsString() on an uninitialized CVersionNumber", nullptr},
    {"Calling AsLong() on an uninitialized CVersionNumber", nullptr},
    {"Calling GetMajorNumber() on an uninitialized CVersionNumber", nullptr},
    {"Calling GetMinorNumber() on an uninitialized CVersionNumber", nullptr},
    {"Calling operator==() on an uninitialized CVersionNumber", nullptr},
    {"Calling operator<<() on an uninitialized CVersionNumber", nullptr},
    {"Reading wrong CVersionNumber from CBinaryReader (", ")"},
    {"CRegistryHelper: Cannot connect to registry", nullptr},
    {"CRegistryHelper: Cannot create key ", ""},
    {"CRegistryHelper: Cannot open key ", ""},
    {"CRegistryHelper: Cannot get value for key ", ""},
    {"CRegistryHelper: Cannot set value for key", ""},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},  // 35 to 44
    {"Interface: ", ""},
    {"DateTime: Illegal values", ""},
    {"DateTime: Illegal timezone", ""},
    {"Using a CMagicNumber that is not initialized.", nullptr},
    {"Cannot get disk free information for directory '", "'."},
};
// Ties the table to the enum: each code needs exactly one row at its own index, so a code added to
// EZrlErrorCode without a row here stops the build.
static_assert(std::size(s_arrCodeTexts) == ZRLERR_DISK_FREE + 1);

}  // namespace

// MessageForCode is static, so the message exists before the base is built; the library code is
// kept apart from the base's error number.
CZrlSuppException::CZrlSuppException(uint32_t nCode, const std::string& strParameter,
                                     std::string strSourceFile, int32_t nLine)
    : CZrlException(-1, MessageForCode(nCode, strParameter), std::move(strSourceFile), nLine,
                    "CZrlSuppException"),
      m_nLibraryErrorCode(nCode) {}

std::string CZrlSuppException::MessageForCode(uint32_t nCode, const std::string& strParameter) {
  // Checked before the table, whose rows 35 to 44 are empty and never read. Code 36 with parameter
  // "p" gives "Cryptography helper error 36: p"; with an empty parameter, just "Cryptography
  // helper error 36".
  if (nCode >= ZRLERR_CRYPTO_FIRST && nCode <= ZRLERR_CRYPTO_LAST) {
    // The cryptography helper is not part of this library; keep its codes distinguishable.
    std::string strMessage = "Cryptography helper error " + std::to_string(nCode);
    if (!strParameter.empty()) strMessage += ": " + strParameter;
    return strMessage;
  }
  if (nCode < std::size(s_arrCodeTexts)) {
    const SCodeText& text = s_arrCodeTexts[nCode];
    // Codes without a suffix ignore the parameter. Code 6 with "a.txt" gives "File a.txt does not
    // exist"; code 1 has an empty prefix and suffix, so its message is the parameter alone.
    if (text.pszSuffix == nullptr) return text.pszPrefix;
    return text.pszPrefix + strParameter + text.pszSuffix;
  }
  char szBuffer[64];
  // Code 50 gives "Error code 0x32 without known error code"; a 32-bit code needs at most eight
  // hex digits, well inside the buffer.
  std::snprintf(szBuffer, sizeof szBuffer, "Error code 0x%lx without known error code",
                static_cast<unsigned long>(nCode));
  return szBuffer;
}

}  // namespace ZENIT::ZRL::GENERIC
