/*
 * Encodes bytes as standard Base64 and decodes them back. Encoding uses the 64-character alphabet;
 * decoding uses a 256-entry reverse table built at compile time. Encode appends one 4-character
 * group for each 3 bytes and pads the last partial group. Decode accepts only texts whose length
 * is a multiple of 4, with padding only in the final group.
 */
#include "export/Base64.h"

#include <array>

namespace ZENIT::EXPORT {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char PADDING = '=';
constexpr int8_t NOT_IN_ALPHABET = -1;

// Every byte value starts as NOT_IN_ALPHABET and only the 64 alphabet characters get their index,
// so Decode rejects any other character, '=' included, with a single lookup.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& nValue : table) nValue = NOT_IN_ALPHABET;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(ALPHABET[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> DECODE_TABLE = MakeDecodeTable();

}  // namespace

void CBase64::Encode(const uint8_t* pData, size_t nBytes, std::string& strOut) {
  const size_t nStart = strOut.size();
  // Resizes once to the exact encoded length, so the loop writes through a raw pointer without
  // further growth; whatever strOut held before stays in front.
  strOut.resize(nStart + EncodedLength(nBytes));
  char* pOut = strOut.data() + nStart;
  size_t i = 0;
  for (; i + 3 <= nBytes; i += 3) {
    // Three bytes form a 24-bit group that is cut into four 6-bit indices; e.g. bytes 77, 97, 110
    // give 0x4D616E, whose parts 19, 22, 5, 46 map to "TWFu".
    const uint32_t nGroup = (uint32_t{pData[i]} << 16) | (uint32_t{pData[i + 1]} << 8) | pData[i + 2];
    *pOut++ = ALPHABET[(nGroup >> 18) & 63];
    *pOut++ = ALPHABET[(nGroup >> 12) & 63];
    *pOut++ = ALPHABET[(nGroup >> 6) & 63];
    *pOut++ = ALPHABET[nGroup & 63];
  }
  const size_t nRest = nBytes - i;
  if (nRest == 0) return;
  // One leftover byte gives two characters and "==", two give three characters and "="; e.g. 4
  // bytes give 8 characters, which matches EncodedLength's (4 + 2) / 3 * 4.
  const uint32_t nGroup = (uint32_t{pData[i]} << 16) | (nRest == 2 ? uint32_t{pData[i + 1]} << 8 : 0);
  *pOut++ = ALPHABET[(nGroup >> 18) & 63];
  *pOut++ = ALPHABET[(nGroup >> 12) & 63];
  *pOut++ = nRest == 2 ? ALPHABET[(nGroup >> 6) & 63] : PADDING;
  *pOut = PADDING;
}

std::optional<std::vector<uint8_t>> CBase64::Decode(std::string_view svText) {
  // A length that is not a multiple of 4 is refused before any decoding; an empty text passes and
  // gives no bytes.
  if (svText.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> vecBytes;
  vecBytes.reserve(svText.size() / 4 * 3);
  for (size_t i = 0; i < svText.size(); i += 4) {
    const bool bLast = i + 4 == svText.size();
    // Padding may only end the text: "xx==" or "xxx=".
    const size_t nPadding = bLast ? (svText[i + 3] == PADDING) + (svText[i + 2] == PADDING) : 0;
    // In "xx=y" the '=' sits at position 2 with none after it, which gives nPadding 1 and is
    // refused here; an '=' anywhere else fails the alphabet lookup below.
    if (nPadding == 1 && svText[i + 2] == PADDING) return std::nullopt;
    uint32_t nGroup = 0;
    for (size_t k = 0; k < 4 - nPadding; ++k) {
      const int8_t nValue = DECODE_TABLE[static_cast<uint8_t>(svText[i + k])];
      if (nValue == NOT_IN_ALPHABET) return std::nullopt;
      // Characters fill the 24-bit group from its top, 6 bits each, and padded positions stay
      // zero.
      nGroup |= static_cast<uint32_t>(nValue) << (18 - 6 * k);
    }
    vecBytes.push_back(static_cast<uint8_t>(nGroup >> 16));
    // Two padding characters leave one byte, one leaves two, and none leaves three.
    if (nPadding < 2) vecBytes.push_back(static_cast<uint8_t>(nGroup >> 8));
    if (nPadding < 1) vecBytes.push_back(static_cast<uint8_t>(nGroup));
  }
  return vecBytes;
}

}  // namespace ZENIT::EXPORT
