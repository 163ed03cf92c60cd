/*
 * Lays out the fixed-size container headers as bytes and back, each struct reading and writing at
 * fixed offsets with EncodeFixed32 and DecodeFixed32. SFileHeader::New and IsValid make and check
 * the magic and the reserved word. SBlockHeader::GetOptions and SetOptions convert between the
 * option array and the flag word plus stored option words. Encoding and decoding use the same
 * offsets, so a header encoded and decoded again gives back the same fields, and the caller must
 * supply a buffer of the full header size.
 */
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"

#include <algorithm>
#include <cstring>

#include "ZRL/ZRLGeneric/Coding.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::DecodeFixed32;
using ZENIT::ZRL::GENERIC::EncodeFixed32;

SFileHeader SFileHeader::New(uint32_t nNextUniqueID) {
  SFileHeader header;
  // Only the magic is filled in; nReserved keeps its default of 0, so a header made here passes
  // IsValid.
  std::copy(std::begin(FILE_MAGIC), std::end(FILE_MAGIC), header.arrMagic.begin());
  header.nNextUniqueID = nNextUniqueID;
  return header;
}

bool SFileHeader::IsValid() const noexcept {
  // std::equal reads as many FILE_MAGIC elements as arrMagic holds (10), and a nonzero reserved
  // word alone is enough to fail.
  return std::equal(arrMagic.begin(), arrMagic.end(), std::begin(FILE_MAGIC)) && nReserved == 0;
}

void SFileHeader::EncodeTo(uint8_t* pDst) const noexcept {
  std::memcpy(pDst, arrMagic.data(), arrMagic.size());
  // The two words follow the 10-byte magic, so the header ends at byte 18.
  EncodeFixed32(pDst + 10, nNextUniqueID);
  EncodeFixed32(pDst + 14, nReserved);
}

void SFileHeader::DecodeFrom(const uint8_t* pSrc) noexcept {
  std::memcpy(arrMagic.data(), pSrc, arrMagic.size());
  nNextUniqueID = DecodeFixed32(pSrc + 10);
  nReserved = DecodeFixed32(pSrc + 14);
}

void SSessionHeader::EncodeTo(uint8_t* pDst) const noexcept {
  EncodeFixed32(pDst, nMagic);
  EncodeFixed32(pDst + 4, nLength);
  EncodeFixed32(pDst + 8, nDirectoryOffset);
  EncodeFixed32(pDst + 12, nTag);
  // Three reserved words at 16, 20 and 24 bring the session header to 28 bytes.
  for (size_t i = 0; i < arrReserved.size(); ++i) EncodeFixed32(pDst + 16 + 4 * i, arrReserved[i]);
}

void SSessionHeader::DecodeFrom(const uint8_t* pSrc) noexcept {
  nMagic = DecodeFixed32(pSrc);
  nLength = DecodeFixed32(pSrc + 4);
  nDirectoryOffset = DecodeFixed32(pSrc + 8);
  nTag = DecodeFixed32(pSrc + 12);
  for (size_t i = 0; i < arrReserved.size(); ++i) arrReserved[i] = DecodeFixed32(pSrc + 16 + 4 * i);
}

std::array<OptionalLong, OPTION_COUNT> SBlockHeader::GetOptions() const noexcept {
  std::array<OptionalLong, OPTION_COUNT> arrValues;
  for (int k = 0; k < OPTION_COUNT; ++k) {
    // Only flagged slots are filled; the others stay default-constructed. Casting to int32_t turns
    // a stored 0xFFFFFFFF into -1.
    if (nOptionFlags & (1u << k)) arrValues[k] = OptionalLong(static_cast<int32_t>(arrOptions[k]));
  }
  return arrValues;
}

void SBlockHeader::SetOptions(const std::array<OptionalLong, OPTION_COUNT>& arrValues) noexcept {
  // The flags are cleared first so that no bit from an earlier call survives.
  nOptionFlags = 0;
  for (int k = 0; k < OPTION_COUNT; ++k) {
    // A wildcard is written like an absent option: flag clear and stored value 0.
    const bool bPresent = arrValues[k].IsPresent() && !arrValues[k].m_bWildcard;
    arrOptions[k] = bPresent ? static_cast<uint32_t>(arrValues[k].m_nValue) : 0;
    if (bPresent) nOptionFlags |= 1u << k;
  }
}

void SBlockHeader::EncodeTo(uint8_t* pDst) const noexcept {
  EncodeFixed32(pDst, nMagic);
  EncodeFixed32(pDst + 4, nStoredLength);
  EncodeFixed32(pDst + 8, nSlackLength);
  // The signed type goes out as its bit pattern and is cast back on decode, so type -1 travels as
  // 0xFFFFFFFF and returns as -1.
  EncodeFixed32(pDst + 12, static_cast<uint32_t>(nType));
  EncodeFixed32(pDst + 16, nUniqueID);
  EncodeFixed32(pDst + 20, nAttributes);
  EncodeFixed32(pDst + 24, nOptionFlags);
  // With five options the last word starts at 44 and the header ends at 48.
  for (int k = 0; k < OPTION_COUNT; ++k) EncodeFixed32(pDst + 28 + 4 * k, arrOptions[k]);
}

void SBlockHeader::DecodeFrom(const uint8_t* pSrc) noexcept {
  nMagic = DecodeFixed32(pSrc);
  nStoredLength = DecodeFixed32(pSrc + 4);
  nSlackLength = DecodeFixed32(pSrc + 8);
  nType = static_cast<int32_t>(DecodeFixed32(pSrc + 12));
  nUniqueID = DecodeFixed32(pSrc + 16);
  nAttributes = DecodeFixed32(pSrc + 20);
  nOptionFlags = DecodeFixed32(pSrc + 24);
  for (int k = 0; k < OPTION_COUNT; ++k) arrOptions[k] = DecodeFixed32(pSrc + 28 + 4 * k);
}

}  // namespace Tamrel
