/*
 * Computes MD5 digests through the CNG wrapper held by the hidden implementation: Update feeds it,
 * Final writes the digest and starts afresh, DigestWith finishes a copy and leaves the running
 * hash as it was, and Digest hashes one buffer with a temporary object.
 */
#include "platform/Md5.h"
#include "platform/win32/CngHash.h"

namespace ZENIT::PLATFORM {

struct CMd5::SImpl : CCngHash {
  SImpl() : CCngHash(BCRYPT_MD5_ALGORITHM, "MD5") {}
};

CMd5::CMd5() : m_pImpl(std::make_unique<SImpl>()) {}
CMd5::~CMd5() = default;

void CMd5::Update(const void* pData, size_t n) { m_pImpl->Update(pData, n); }

Md5Digest CMd5::Final() {
  Md5Digest digest{};
  m_pImpl->Final(digest.data(), digest.size());
  return digest;
}

Md5Digest CMd5::DigestWith(const void* pMore, size_t n) const {
  Md5Digest digest{};
  m_pImpl->DigestWith(pMore, n, digest.data(), digest.size());
  return digest;
}

Md5Digest CMd5::Digest(const void* pData, size_t n) {
  CMd5 hash;
  hash.Update(pData, n);
  return hash.Final();
}

}  // namespace ZENIT::PLATFORM
