/*
 * Computes SHA-1 digests through the CNG wrapper held by the hidden implementation: Update feeds
 * data, Final writes the digest and starts a new hash, and Digest hashes a single buffer with a
 * temporary object.
 */
#include "platform/Sha1.h"
#include "platform/win32/CngHash.h"

namespace ZENIT::PLATFORM {

struct CSha1::SImpl : CCngHash {
  SImpl() : CCngHash(BCRYPT_SHA1_ALGORITHM, "SHA-1") {}
};

CSha1::CSha1() : m_pImpl(std::make_unique<SImpl>()) {}
CSha1::~CSha1() = default;

void CSha1::Update(const void* pData, size_t n) { m_pImpl->Update(pData, n); }

Sha1Digest CSha1::Final() {
  Sha1Digest digest{};
  m_pImpl->Final(digest.data(), digest.size());
  return digest;
}

Sha1Digest CSha1::Digest(const void* pData, size_t n) {
  CSha1 hash;
  hash.Update(pData, n);
  return hash.Final();
}

}  // namespace ZENIT::PLATFORM
