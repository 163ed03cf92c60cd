#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZENIT::EXPORT {

// Base64 of RFC 4648 (standard alphabet, '=' padding, no line breaks), the encoding of the
// binary arrays in mzML. Encoding appends to a caller's string so that one buffer serves every
// spectrum of a file.
class CBase64 {
public:
  static size_t EncodedLength(size_t nBytes) noexcept { return (nBytes + 2) / 3 * 4; }
  static void Encode(const uint8_t* pData, size_t nBytes, std::string& strOut);
  // The bytes of a text, or nullopt when it is not well-formed Base64 (wrong alphabet, length or
  // padding). White space is not accepted: the writer never produces any.
  static std::optional<std::vector<uint8_t>> Decode(std::string_view svText);
};

}  // namespace ZENIT::EXPORT
