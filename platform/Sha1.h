#pragma once
// SHA-1 (FIPS 180) digests, for file checksums that other programs verify; nothing here relies
// on its collision resistance.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ZENIT::PLATFORM {

using Sha1Digest = std::array<uint8_t, 20>;

// A running SHA-1 over data given in any number of pieces.
class CSha1 {
public:
  CSha1();
  ~CSha1();
  CSha1(const CSha1&) = delete;
  CSha1& operator=(const CSha1&) = delete;

  void Update(const void* pData, size_t n);
  // Returns the digest and starts over.
  Sha1Digest Final();

  static Sha1Digest Digest(const void* pData, size_t n);

private:
  struct SImpl;
  std::unique_ptr<SImpl> m_pImpl;
};

}  // namespace ZENIT::PLATFORM
