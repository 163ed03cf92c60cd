// The browser build takes its digests from libmd, compiled from Debian's source package
// (scripts/wasm-deps): OpenSSL, which the native build uses, is far too large for a page.

#include <md5.h>

#include "platform/Md5.h"

namespace ZENIT::PLATFORM {

struct CMd5::SImpl {
  MD5_CTX context;
  SImpl() { MD5Init(&context); }
};

CMd5::CMd5() : m_pImpl(std::make_unique<SImpl>()) {}
CMd5::~CMd5() = default;

void CMd5::Update(const void* pData, size_t n) {
  MD5Update(&m_pImpl->context, static_cast<const uint8_t*>(pData), n);
}

Md5Digest CMd5::Final() {
  Md5Digest digest{};
  MD5Final(digest.data(), &m_pImpl->context);
  MD5Init(&m_pImpl->context);
  return digest;
}

Md5Digest CMd5::DigestWith(const void* pMore, size_t n) const {
  MD5_CTX copy = m_pImpl->context;
  MD5Update(&copy, static_cast<const uint8_t*>(pMore), n);
  Md5Digest digest{};
  MD5Final(digest.data(), &copy);
  return digest;
}

Md5Digest CMd5::Digest(const void* pData, size_t n) {
  CMd5 hash;
  hash.Update(pData, n);
  return hash.Final();
}

}  // namespace ZENIT::PLATFORM
