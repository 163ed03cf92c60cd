#pragma once
// MD5 (RFC 1321) digests.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ZENIT::PLATFORM {

using Md5Digest = std::array<uint8_t, 16>;

class CMd5 {
public:
  CMd5();
  ~CMd5();
  CMd5(const CMd5&) = delete;
  CMd5& operator=(const CMd5&) = delete;

  void Update(const void* pData, size_t n);
  // Returns the digest and starts over.
  Md5Digest Final();
  // The digest of what was given so far followed by the n bytes, the running digest left as it
  // was: a digest over a long prefix that grows can answer for the prefix plus a short rest
  // without hashing the prefix again.
  Md5Digest DigestWith(const void* pMore, size_t n) const;

  static Md5Digest Digest(const void* pData, size_t n);

private:
  struct SImpl;
  std::unique_ptr<SImpl> m_pImpl;
};

}  // namespace ZENIT::PLATFORM
