#pragma once
// The fixed-size headers of a container file. Each reads and writes itself; the byte layout is
// stated above each struct. All words are 32-bit little-endian.

#include <array>
#include <cstdint>

#include "ZODS-Core/DataStorageService/Tamrel/OptionalLong.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelConstants.h"

namespace Tamrel {

// File header, 18 bytes at position 0:
//   0  10  magic "Tamrel1.1" and a 0 byte
//  10   4  next unique ID (the counter new block IDs are drawn from)
//  14   4  reserved, 0
struct SFileHeader {
  std::array<uint8_t, 10> arrMagic{};
  uint32_t nNextUniqueID = FIRST_UNIQUE_ID;
  uint32_t nReserved = 0;

  static SFileHeader New(uint32_t nNextUniqueID);
  // Whether magic and reserved word are what every container carries.
  bool IsValid() const noexcept;
  void EncodeTo(uint8_t* pDst) const noexcept;
  void DecodeFrom(const uint8_t* pSrc) noexcept;
};

// Session header, 28 bytes at the session's position:
//   0  magic 0xEE000BFA
//   4  session length, header to session checksum inclusive (0 while being written)
//   8  directory offset from the session's position (0 while being written)
//  12  session tag (0 for sessions started here; kept when a damaged one is repaired)
//  16  three reserved words (0 when written)
struct SSessionHeader {
  uint32_t nMagic = SESSION_MAGIC;
  uint32_t nLength = 0;
  uint32_t nDirectoryOffset = 0;
  uint32_t nTag = 0;
  std::array<uint32_t, 3> arrReserved{};

  void EncodeTo(uint8_t* pDst) const noexcept;
  void DecodeFrom(const uint8_t* pSrc) noexcept;
};

// Data block header, 48 bytes; payload, a 16-byte MD5 over header and stored payload, and the
// slack (spaces) follow it:
//   0  magic: 0xDADA0BFA stored plain, 0xDBDB0BFA deflated
//   4  stored length of the payload
//   8  slack length
//  12  type
//  16  unique ID
//  20  attribute word
//  24  option flags: bit k set means option k+1 is present
//  28  options 1 to 5, 0 when absent
struct SBlockHeader {
  uint32_t nMagic = BLOCK_MAGIC_PLAIN;
  uint32_t nStoredLength = 0;
  uint32_t nSlackLength = 0;
  int32_t nType = 0;
  uint32_t nUniqueID = 0;
  uint32_t nAttributes = 0;
  uint32_t nOptionFlags = 0;
  std::array<uint32_t, OPTION_COUNT> arrOptions{};

  bool HasBlockMagic() const noexcept {
    return nMagic == BLOCK_MAGIC_PLAIN || nMagic == BLOCK_MAGIC_COMPRESSED;
  }
  bool IsCompressed() const noexcept { return nMagic == BLOCK_MAGIC_COMPRESSED; }
  // Bytes after the header up to the next block: payload, checksum, slack.
  uint64_t TailSize() const noexcept {
    return uint64_t{nStoredLength} + CHECKSUM_SIZE + nSlackLength;
  }

  std::array<OptionalLong, OPTION_COUNT> GetOptions() const noexcept;
  // Present options set their flag bit and value; absent and wildcard ones store nothing.
  void SetOptions(const std::array<OptionalLong, OPTION_COUNT>& arrValues) noexcept;

  void EncodeTo(uint8_t* pDst) const noexcept;
  void DecodeFrom(const uint8_t* pSrc) noexcept;
};

}  // namespace Tamrel
