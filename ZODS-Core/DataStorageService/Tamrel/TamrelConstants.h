#pragma once
// Numbers of the container file format and the container's error codes. Stored files and the
// layers above depend on every value here; none may change.

#include <cstddef>
#include <cstdint>

namespace Tamrel {

// File header: the 10-byte magic (nine characters and a 0 byte), the next unique ID, a reserved
// word that must be 0.
inline constexpr char FILE_MAGIC[10] = {'T', 'a', 'm', 'r', 'e', 'l', '1', '.', '1', '\0'};
inline constexpr uint32_t FILE_HEADER_SIZE = 18;
inline constexpr uint32_t FIRST_UNIQUE_ID = 1;  // what a new file hands out first

// MD5 digests: block, session and file checksums.
inline constexpr uint32_t CHECKSUM_SIZE = 16;

// The end of sessions is known only when the file can hold a header and a file checksum.
inline constexpr uint32_t MIN_SIZED_FILE = FILE_HEADER_SIZE + CHECKSUM_SIZE;
inline constexpr uint32_t UNKNOWN_POSITION = 0xFFFFFFFF;

inline constexpr uint32_t SESSION_MAGIC = 0xEE000BFA;
inline constexpr uint32_t SESSION_HEADER_SIZE = 28;
inline constexpr uint32_t SESSION_TERMINATOR_SIZE = 4;  // the 32-bit 0 after every session

inline constexpr uint32_t BLOCK_MAGIC_PLAIN = 0xDADA0BFA;
inline constexpr uint32_t BLOCK_MAGIC_COMPRESSED = 0xDBDB0BFA;
inline constexpr uint32_t BLOCK_HEADER_SIZE = 48;
// Header and checksum around the payload; the slack follows the checksum.
inline constexpr uint32_t BLOCK_FRAME_SIZE = BLOCK_HEADER_SIZE + CHECKSUM_SIZE;
inline constexpr uint8_t SLACK_BYTE = 0x20;

inline constexpr int OPTION_COUNT = 5;

// Attribute word of a block.
inline constexpr uint32_t ATTR_REWRITABLE = 0x00000002;  // may be rewritten in place
inline constexpr uint32_t ATTR_REMOVED = 0x08000000;     // searches skip it unless asked
inline constexpr uint32_t ATTR_DIRECTORY = 0x00000003;   // what directory blocks carry
inline constexpr uint32_t ATTR_FILLER = 0x00000003;      // the free block that keeps a session non-empty

// Option flags of a directory entry and a search key: bit k says option k+1 is absent, bit 8+k
// that it is a wildcard. (A block header uses the opposite sense: bit k set means present.)
inline constexpr uint32_t OPTION_ABSENT_BIT = 0x001;
inline constexpr uint32_t OPTION_WILDCARD_BIT = 0x100;
inline constexpr uint32_t ALL_OPTIONS_ABSENT = 0x1F;
inline constexpr uint32_t ALL_OPTIONS_PRESENT = 0x1F;  // block header flags
inline constexpr uint32_t ANY_OPTION_WILDCARD = 0x1F00;

// Directory payload.
inline constexpr const char* DIRECTORY_MAGIC_NAME = "CTamrel::CDirectory";
inline constexpr uint16_t DIRECTORY_V21_MAJOR = 2;
inline constexpr uint16_t DIRECTORY_V21_MINOR = 1;
inline constexpr uint16_t DIRECTORY_V30_MAJOR = 3;
inline constexpr uint16_t DIRECTORY_V30_MINOR = 0;
inline constexpr uint32_t DIR_RAW_ENTRY_SIZE = 44;
// Smallest 2.1 entry: four words, five absent bytes, the space word.
inline constexpr uint32_t DIR_V21_MIN_ENTRY_SIZE = 4 * 4 + OPTION_COUNT + 4;
// Room left for later rewrites of a directory: a small one gets a fixed reserve, a large one half
// its size again.
inline constexpr uint32_t DIRECTORY_SMALL_LIMIT = 10000;
inline constexpr uint32_t DIRECTORY_SMALL_RESERVE = 5000;

// Deflate level of compressed block payloads.
inline constexpr int COMPRESSION_LEVEL = 1;
// The most bytes a compressed payload may inflate to; past it the block reads as one whose
// stream is broken (its stored bytes are handed out). A few KB of deflated zeros can claim
// gigabytes, and the stored size says nothing about the inflated one. The largest blocks an
// acquisition writes are a profile of the most points a profile may have (2^20 points, 4 bytes
// each: 4 MiB), a line list of as many peaks (8 bytes each: 8 MiB), the variable table (well
// under 1 MiB) and the summary collection (about 64 bytes per spectrum). 32 MiB leaves 4 to 8
// times the room of a spectrum and holds the collection of half a million spectra.
inline constexpr uint32_t BLOCK_INFLATED_MAX_SIZE = uint32_t{32} << 20;

// The container runtime. Handles of containers idle this long are released, containers unused
// this long are destroyed; files of writing containers are flushed at most this often (all in
// seconds). Past OPEN_FILE_LIMIT open files the least recently used one is closed first.
inline constexpr int64_t FILE_IDLE_SECONDS = 20;
inline constexpr int64_t CACHE_IDLE_SECONDS = 300;
inline constexpr int64_t FLUSH_INTERVAL_SECONDS = 5;
inline constexpr size_t OPEN_FILE_LIMIT = 4000;
// A write session is closed once it holds this many blocks, which keeps directories small.
inline constexpr size_t SESSION_BLOCK_LIMIT = 2000;
// Free disk space a new block needs beyond its own bytes and its session's directory, so that
// the session can still be closed and the disk is not filled to the last byte.
inline constexpr uint64_t FREE_SPACE_MARGIN = 2 + 100000;

// Data storage error codes carried by CDSSException.
inline constexpr uint32_t TAMREL_ERR_INVALID_SUMMARY_KEY = 0xC4000002;
inline constexpr uint32_t TAMREL_ERR_CHANGED_ON_DISK = 0xC4000032;
inline constexpr uint32_t TAMREL_ERR_WILDCARD_ADDED = 0xC4000033;
inline constexpr uint32_t TAMREL_ERR_NOT_FOUND = 0xC4000038;
inline constexpr uint32_t TAMREL_ERR_NOT_UNIQUE = 0xC4000039;
inline constexpr uint32_t TAMREL_ERR_SESSION_HEADER = 0xC400003A;
inline constexpr uint32_t TAMREL_ERR_SESSION_WRITE = 0xC400003B;
inline constexpr uint32_t TAMREL_ERR_BLOCK_HEADER = 0xC400003C;
inline constexpr uint32_t TAMREL_ERR_BLOCK_DATA = 0xC400003D;
inline constexpr uint32_t TAMREL_ERR_BLOCK_WRITE = 0xC400003E;
inline constexpr uint32_t TAMREL_ERR_FILE_HEADER = 0xC4000040;
inline constexpr uint32_t TAMREL_ERR_NOT_A_FILE = 0xC4000060;
inline constexpr uint32_t TAMREL_ERR_READ_ONLY = 0xC4000061;
inline constexpr uint32_t TAMREL_ERR_MISSING = 0xC4000063;
inline constexpr uint32_t TAMREL_ERR_SPLIT = 0xC4000064;
inline constexpr uint32_t TAMREL_ERR_DISK_FULL = 0xC400007E;

}  // namespace Tamrel
