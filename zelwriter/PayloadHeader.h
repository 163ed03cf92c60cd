/*
 * Holds the payload header words, sets each one by index as an unsigned, signed or float bit
 * pattern, and appends them in order.
 */
#pragma once

#include <array>
#include <cstdint>

#include "platform/StdCompat.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::ZELWRITER {

// The 24-word header that opens both spectrum payloads; words not set stay 0.
class CPayloadHeader {
public:
  // at() throws std::out_of_range for an index past the last word rather than writing outside the
  // array.
  void SetWord(size_t nWord, uint32_t nValue) { m_arnWords.at(nWord) = nValue; }
  void SetSigned(size_t nWord, int32_t nValue) { SetWord(nWord, static_cast<uint32_t>(nValue)); }
  void SetFloat(size_t nWord, float fValue) { SetWord(nWord, PLATFORM::BitCast<uint32_t>(fValue)); }
  void AppendTo(ZRL::GENERIC::CBinary& binary) const {
    for (uint32_t nWord : m_arnWords) binary << nWord;
  }

private:
  std::array<uint32_t, PAYLOAD_HEADER_WORDS> m_arnWords = {};
};

}  // namespace ZENIT::ZELWRITER
