#include <openssl/evp.h>

#include <new>

#include "platform/Md5.h"

namespace ZENIT::PLATFORM {

struct CMd5::SImpl {
  EVP_MD_CTX* pContext = nullptr;
  SImpl() : pContext(EVP_MD_CTX_new()) {
    if (!pContext || EVP_DigestInit_ex(pContext, EVP_md5(), nullptr) != 1) {
      EVP_MD_CTX_free(pContext);
      throw std::bad_alloc();
    }
  }
  ~SImpl() { EVP_MD_CTX_free(pContext); }
};

CMd5::CMd5() : m_pImpl(std::make_unique<SImpl>()) {}
CMd5::~CMd5() = default;

void CMd5::Update(const void* pData, size_t n) {
  if (n) EVP_DigestUpdate(m_pImpl->pContext, pData, n);
}

Md5Digest CMd5::Final() {
  Md5Digest digest{};
  unsigned int nLength = 0;
  EVP_DigestFinal_ex(m_pImpl->pContext, digest.data(), &nLength);
  EVP_DigestInit_ex(m_pImpl->pContext, EVP_md5(), nullptr);
  return digest;
}

Md5Digest CMd5::Digest(const void* pData, size_t n) {
  Md5Digest digest{};
  unsigned int nLength = 0;
  EVP_Digest(pData, n, digest.data(), &nLength, EVP_md5(), nullptr);
  return digest;
}

}  // namespace ZENIT::PLATFORM
