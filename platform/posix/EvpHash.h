#pragma once
// One running digest of OpenSSL's EVP interface; the digest classes of the platform layer are
// thin wrappers that name the algorithm.

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace ZENIT::PLATFORM {

// The algorithm of the name, fetched from OpenSSL's providers once for the process. An
// algorithm named by EVP_md5() and the like is looked up again, under a lock every thread shares,
// by each digest made with it: for the many small blocks of a file that cost as much as hashing
// them, and kept reading threads waiting on each other. Never freed: it lives as long as the
// process uses it.
inline const EVP_MD* FetchedAlgorithm(const char* pszName, const EVP_MD* pLegacy) {
  const EVP_MD* pFetched = EVP_MD_fetch(nullptr, pszName, nullptr);
  return pFetched != nullptr ? pFetched : pLegacy;
}

class CEvpHash {
public:
  explicit CEvpHash(const EVP_MD* pAlgorithm) : m_pAlgorithm(pAlgorithm), m_pContext(EVP_MD_CTX_new()) {
    if (!m_pContext || EVP_DigestInit_ex(m_pContext, m_pAlgorithm, nullptr) != 1) {
      EVP_MD_CTX_free(m_pContext);
      throw std::bad_alloc();
    }
  }
  ~CEvpHash() { EVP_MD_CTX_free(m_pContext); }
  CEvpHash(const CEvpHash&) = delete;
  CEvpHash& operator=(const CEvpHash&) = delete;

  void Update(const void* pData, size_t n) {
    if (n) EVP_DigestUpdate(m_pContext, pData, n);
  }
  // Writes the digest and starts over.
  void Final(uint8_t* pDigest) {
    unsigned int nLength = 0;
    EVP_DigestFinal_ex(m_pContext, pDigest, &nLength);
    EVP_DigestInit_ex(m_pContext, m_pAlgorithm, nullptr);
  }
  // Writes the digest of what was given so far followed by the n bytes; the running digest goes on.
  void DigestWith(const void* pMore, size_t n, uint8_t* pDigest) const {
    EVP_MD_CTX* pCopy = EVP_MD_CTX_new();
    if (!pCopy || EVP_MD_CTX_copy_ex(pCopy, m_pContext) != 1) {
      EVP_MD_CTX_free(pCopy);
      throw std::bad_alloc();
    }
    if (n) EVP_DigestUpdate(pCopy, pMore, n);
    unsigned int nLength = 0;
    EVP_DigestFinal_ex(pCopy, pDigest, &nLength);
    EVP_MD_CTX_free(pCopy);
  }
  static void Digest(const EVP_MD* pAlgorithm, const void* pData, size_t n, uint8_t* pDigest) {
    unsigned int nLength = 0;
    EVP_Digest(pData, n, pDigest, &nLength, pAlgorithm, nullptr);
  }

private:
  const EVP_MD* m_pAlgorithm;
  EVP_MD_CTX* m_pContext;
};

}  // namespace ZENIT::PLATFORM
