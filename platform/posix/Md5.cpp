/*
 * Implements the MD5 hasher on CEvpHash. Each CMd5 owns one SImpl bound to the shared MD5
 * algorithm, and its instance methods forward to it.
 */
#include "platform/Md5.h"
#include "platform/posix/EvpHash.h"

namespace ZENIT::PLATFORM {

namespace {

const EVP_MD* Md5Algorithm() {
  // The function-local static calls FetchedAlgorithm once, on the first call, with thread-safe
  // initialization; later calls reuse the pointer.
  static const EVP_MD* const s_pAlgorithm = FetchedAlgorithm("MD5", EVP_md5());
  return s_pAlgorithm;
}

}  // namespace

struct CMd5::SImpl : CEvpHash {
  SImpl() : CEvpHash(Md5Algorithm()) {}
};

CMd5::CMd5() : m_pImpl(std::make_unique<SImpl>()) {}
CMd5::~CMd5() = default;

void CMd5::Update(const void* pData, size_t n) { m_pImpl->Update(pData, n); }

Md5Digest CMd5::Final() {
  Md5Digest digest{};
  m_pImpl->Final(digest.data());
  return digest;
}

Md5Digest CMd5::DigestWith(const void* pMore, size_t n) const {
  Md5Digest digest{};
  m_pImpl->DigestWith(pMore, n, digest.data());
  return digest;
}

// The static Digest hashes a single buffer in one call, with no CMd5 object.
Md5Digest CMd5::Digest(const void* pData, size_t n) {
  Md5Digest digest{};
  CEvpHash::Digest(Md5Algorithm(), pData, n, digest.data());
  return digest;
}

}  // namespace ZENIT::PLATFORM
