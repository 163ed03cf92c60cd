#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/StdCompat.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/Coding.h"

namespace ZENIT::VUDA::ZEL {

// A bounded view of one stored payload for the decoders. Every read states its byte range and is
// checked against the payload's end before any byte is touched; offsets and lengths are 64-bit,
// so no sum of stored values can wrap. A range outside the payload means the payload's header or
// words lie about it, and the whole payload is rejected: CVUDAZrlException with code
// VUDAERR_ZRL_READ, the operation's name and what pointed where, recorded at the caller's line.
// The view borrows the bytes: the CBinary must outlive it unchanged.
class CPayloadView {
public:
  CPayloadView(const ZRL::GENERIC::CBinary& binPayload, const char* szOperation,
               const char* szSourceUnit) noexcept
      : m_pData(binPayload.IsEmpty() ? nullptr : binPayload.GetData()),
        m_nSize(binPayload.GetSize()),
        m_szOperation(szOperation),
        m_szSourceUnit(szSourceUnit) {}

  uint64_t GetSize() const noexcept { return m_nSize; }

  // Throws unless [nOffset, nOffset + nLength) lies inside the payload; then its first byte.
  const uint8_t* Range(uint64_t nOffset, uint64_t nLength, const char* szWhat,
                       PLATFORM::SourceLocation where = PLATFORM::SourceLocation::current()) const {
    if (nOffset > m_nSize || nLength > m_nSize - nOffset) RejectRange(nOffset, nLength, szWhat, where);
    return m_pData + nOffset;
  }

  // Header word n, unsigned, signed or as a single-precision float.
  uint32_t Word(size_t nWord, PLATFORM::SourceLocation where = PLATFORM::SourceLocation::current()) const {
    return U32At(static_cast<uint64_t>(nWord) * 4, "header word", where);
  }
  int32_t SignedWord(size_t nWord, PLATFORM::SourceLocation where = PLATFORM::SourceLocation::current()) const {
    return static_cast<int32_t>(Word(nWord, where));
  }
  float FloatWord(size_t nWord, PLATFORM::SourceLocation where = PLATFORM::SourceLocation::current()) const {
    return PLATFORM::BitCast<float>(Word(nWord, where));
  }

  uint16_t U16At(uint64_t nOffset, const char* szWhat,
                 PLATFORM::SourceLocation where = PLATFORM::SourceLocation::current()) const {
    return ZRL::GENERIC::DecodeFixed16(Range(nOffset, 2, szWhat, where));
  }
  uint32_t U32At(uint64_t nOffset, const char* szWhat,
                 PLATFORM::SourceLocation where = PLATFORM::SourceLocation::current()) const {
    return ZRL::GENERIC::DecodeFixed32(Range(nOffset, 4, szWhat, where));
  }
  float FloatAt(uint64_t nOffset, const char* szWhat,
                PLATFORM::SourceLocation where = PLATFORM::SourceLocation::current()) const {
    return PLATFORM::BitCast<float>(U32At(nOffset, szWhat, where));
  }

  // Rejects the payload for a reason that is not a byte range (a count or index that lies).
  [[noreturn]] void Reject(const std::string& strWhy,
                           PLATFORM::SourceLocation where = PLATFORM::SourceLocation::current()) const;

private:
  [[noreturn]] void RejectRange(uint64_t nOffset, uint64_t nLength, const char* szWhat,
                                PLATFORM::SourceLocation where) const;

  const uint8_t* m_pData;
  uint64_t m_nSize;
  const char* m_szOperation;
  const char* m_szSourceUnit;
};

}  // namespace ZENIT::VUDA::ZEL
