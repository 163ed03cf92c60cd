// The browser build takes its digests from libmd, compiled from Debian's source package
// (scripts/wasm-deps): OpenSSL, which the native build uses, is far too large for a page.

#include <sha1.h>

#include "platform/Sha1.h"

namespace ZENIT::PLATFORM {

struct CSha1::SImpl {
  SHA1_CTX context;
  SImpl() { SHA1Init(&context); }
};

CSha1::CSha1() : m_pImpl(std::make_unique<SImpl>()) {}
CSha1::~CSha1() = default;

void CSha1::Update(const void* pData, size_t n) {
  SHA1Update(&m_pImpl->context, static_cast<const uint8_t*>(pData), n);
}

Sha1Digest CSha1::Final() {
  Sha1Digest digest{};
  SHA1Final(digest.data(), &m_pImpl->context);
  SHA1Init(&m_pImpl->context);
  return digest;
}

Sha1Digest CSha1::Digest(const void* pData, size_t n) {
  CSha1 hash;
  hash.Update(pData, n);
  return hash.Final();
}

}  // namespace ZENIT::PLATFORM
