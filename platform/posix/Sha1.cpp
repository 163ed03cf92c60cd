/*
 * Implements the SHA-1 hasher like the MD5 one. Each CSha1 owns an SImpl over CEvpHash bound to a
 * shared SHA-1 algorithm, and its instance methods forward to it.
 */
#include "platform/Sha1.h"
#include "platform/posix/EvpHash.h"

namespace ZENIT::PLATFORM {

namespace {

const EVP_MD* Sha1Algorithm() {
  // Fetched once, on the first call. Every object after that shares the pointer.
  static const EVP_MD* const s_pAlgorithm = FetchedAlgorithm("SHA1", EVP_sha1());
  return s_pAlgorithm;
}

}  // namespace

struct CSha1::SImpl : CEvpHash {
  SImpl() : CEvpHash(Sha1Algorithm()) {}
};

CSha1::CSha1() : m_pImpl(std::make_unique<SImpl>()) {}
CSha1::~CSha1() = default;

void CSha1::Update(const void* pData, size_t n) { m_pImpl->Update(pData, n); }

Sha1Digest CSha1::Final() {
  Sha1Digest digest{};
  m_pImpl->Final(digest.data());
  return digest;
}

// Hashes one buffer without creating a CSha1.
Sha1Digest CSha1::Digest(const void* pData, size_t n) {
  Sha1Digest digest{};
  CEvpHash::Digest(Sha1Algorithm(), pData, n, digest.data());
  return digest;
}

}  // namespace ZENIT::PLATFORM
