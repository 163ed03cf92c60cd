#include <openssl/evp.h>

#include <new>

#include "platform/Sha1.h"

namespace ZENIT::PLATFORM {

struct CSha1::SImpl {
  EVP_MD_CTX* pContext = nullptr;
  SImpl() : pContext(EVP_MD_CTX_new()) {
    if (!pContext || EVP_DigestInit_ex(pContext, EVP_sha1(), nullptr) != 1) {
      EVP_MD_CTX_free(pContext);
      throw std::bad_alloc();
    }
  }
  ~SImpl() { EVP_MD_CTX_free(pContext); }
};

CSha1::CSha1() : m_pImpl(std::make_unique<SImpl>()) {}
CSha1::~CSha1() = default;

void CSha1::Update(const void* pData, size_t n) {
  if (n) EVP_DigestUpdate(m_pImpl->pContext, pData, n);
}

Sha1Digest CSha1::Final() {
  Sha1Digest digest{};
  unsigned int nLength = 0;
  EVP_DigestFinal_ex(m_pImpl->pContext, digest.data(), &nLength);
  EVP_DigestInit_ex(m_pImpl->pContext, EVP_sha1(), nullptr);
  return digest;
}

Sha1Digest CSha1::Digest(const void* pData, size_t n) {
  Sha1Digest digest{};
  unsigned int nLength = 0;
  EVP_Digest(pData, n, digest.data(), &nLength, EVP_sha1(), nullptr);
  return digest;
}

}  // namespace ZENIT::PLATFORM
