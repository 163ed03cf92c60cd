#pragma once
// Numbers and names of the foundation library that stored data or callers depend on: the library
// error codes carried by CZrlSuppException, the fixed record magics and the record type names.

#include <cstddef>
#include <cstdint>

namespace ZENIT::ZRL::GENERIC {

// Library error codes of CZrlSuppException. The numbers travel inside exceptions up to the
// analysis layer, which branches on some of them (a wrong magic is an integrity failure).
enum EZrlErrorCode : uint32_t {
  ZRLERR_UNKNOWN = 0,
  ZRLERR_TEXT = 1,  // the parameter text is the whole message
  ZRLERR_NULL_POINTER = 2,
  ZRLERR_FILE_READ = 3,
  ZRLERR_FILE_WRITE = 4,
  ZRLERR_FILE_EXISTS = 5,
  ZRLERR_FILE_MISSING = 6,
  ZRLERR_DIRECTORY_MISSING = 7,
  ZRLERR_BAD_DIRECTORY_NAME = 8,
  ZRLERR_BAD_DRIVE_NAME = 9,
  ZRLERR_NOT_A_DIRECTORY = 10,
  ZRLERR_MAKE_DIRECTORY = 11,
  ZRLERR_FILE_INFO = 12,
  ZRLERR_FILE_INFO_ACCESS_DENIED = 13,
  ZRLERR_DIRECTORY_NOT_EMPTY = 14,
  ZRLERR_FILE_TOO_LARGE = 15,
  ZRLERR_VARIANT_TYPE = 16,
  ZRLERR_VARIANT_NULL_DATA = 17,
  ZRLERR_VARIANT_DIMENSION = 18,
  ZRLERR_VARIANT_DATA = 19,
  ZRLERR_BINARY_NO_DATA = 20,
  ZRLERR_READ_OUT_OF_BOUNDS = 21,
  ZRLERR_WRONG_MAGIC = 22,
  ZRLERR_VERSION_UNSET_ASSTRING = 23,
  ZRLERR_VERSION_UNSET_ASLONG = 24,
  ZRLERR_VERSION_UNSET_MAJOR = 25,
  ZRLERR_VERSION_UNSET_MINOR = 26,
  ZRLERR_VERSION_UNSET_EQUAL = 27,
  ZRLERR_VERSION_UNSET_WRITE = 28,
  ZRLERR_WRONG_VERSION = 29,
  ZRLERR_REGISTRY_CONNECT = 30,
  ZRLERR_REGISTRY_CREATE_KEY = 31,
  ZRLERR_REGISTRY_OPEN_KEY = 32,
  ZRLERR_REGISTRY_GET_VALUE = 33,
  ZRLERR_REGISTRY_SET_VALUE = 34,
  ZRLERR_CRYPTO_FIRST = 35,  // 35 to 44: reserved for a cryptography helper
  ZRLERR_CRYPTO_LAST = 44,
  ZRLERR_INTERFACE = 45,
  ZRLERR_DATETIME_VALUES = 46,
  ZRLERR_DATETIME_TIMEZONE = 47,
  ZRLERR_MAGIC_UNSET = 48,
  ZRLERR_DISK_FREE = 49,
};

// Fixed magics, not derived from a name.
inline constexpr uint32_t MAGIC_CARRAY = 0xBFA00001;
inline constexpr uint32_t MAGIC_CARRAY_2 = 0xBFA00002;
inline constexpr uint32_t MAGIC_CSTRINGARRAY = 0xBFA00003;

// Names whose hash is the magic of a stored form.
inline constexpr const char* NAME_CARRAY = "CArray";
inline constexpr const char* NAME_CSTRINGARRAY = "CStringArray";
inline constexpr const char* NAME_CSTRING_ASCII = "CString-ASCII";
inline constexpr const char* NAME_CDATETIME = "CDateTime";
inline constexpr const char* NAME_CDATETIMETZI = "CDateTimeTZI";

// Stored layout version of CDateTime and CDateTimeTZI.
inline constexpr uint16_t DATETIME_VERSION_MAJOR = 1;
inline constexpr uint16_t DATETIME_VERSION_MINOR = 0;

// Output window of zlib's streaming inflater and deflater.
inline constexpr size_t COMPRESSION_WINDOW_SIZE = 100000;

// Growth of CBinary: new capacity = max(2 * old + this, needed).
inline constexpr size_t BINARY_GROWTH_FLOOR = 8192;

// The largest CBinary: every stored size is an unsigned 32-bit count.
inline constexpr size_t BINARY_MAX_SIZE = 0xFFFFFFFFu;

// The most bytes one inflated buffer may hold; a stream that would inflate to more is refused
// like a bad one.
inline constexpr size_t INFLATE_MAX_SIZE = BINARY_MAX_SIZE;

// What CNullFunctionProxy answers when asked for the host's version stamp.
inline constexpr int32_t NULL_PROXY_VERSION_STAMP = 29920200;

}  // namespace ZENIT::ZRL::GENERIC
