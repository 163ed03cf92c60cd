#pragma once
// One running digest of the system's cryptography service (CNG); the digest classes of the
// platform layer are thin wrappers that name the algorithm. Each object opens its own provider,
// which keeps the objects independent of each other and of any process-wide state.

#include <windows.h>
#include <bcrypt.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ZENIT::PLATFORM {

class CCngHash {
public:
  CCngHash(LPCWSTR szAlgorithm, const char* szName) : m_szName(szName) {
    Check(::BCryptOpenAlgorithmProvider(&m_hAlgorithm, szAlgorithm, nullptr, 0), "opening the provider");
    try {
      Start();
    } catch (...) {
      ::BCryptCloseAlgorithmProvider(m_hAlgorithm, 0);
      throw;
    }
  }
  ~CCngHash() {
    if (m_hHash) ::BCryptDestroyHash(m_hHash);
    ::BCryptCloseAlgorithmProvider(m_hAlgorithm, 0);
  }
  CCngHash(const CCngHash&) = delete;
  CCngHash& operator=(const CCngHash&) = delete;

  void Update(const void* pData, size_t n) {
    // The call takes a 32-bit length.
    auto* pBytes = static_cast<UCHAR*>(const_cast<void*>(pData));
    while (n > 0) {
      const ULONG nPiece = static_cast<ULONG>(n < 0x40000000 ? n : 0x40000000);
      Check(::BCryptHashData(m_hHash, pBytes, nPiece, 0), "hashing");
      pBytes += nPiece;
      n -= nPiece;
    }
  }
  // Writes the digest and starts over: a finished hash cannot take more data.
  void Final(uint8_t* pDigest, size_t nSize) {
    Check(::BCryptFinishHash(m_hHash, pDigest, static_cast<ULONG>(nSize), 0), "finishing");
    ::BCryptDestroyHash(m_hHash);
    m_hHash = nullptr;
    Start();
  }

  // Writes the digest of what was given so far followed by the n bytes; the running hash goes on.
  void DigestWith(const void* pMore, size_t n, uint8_t* pDigest, size_t nSize) const {
    BCRYPT_HASH_HANDLE hCopy = nullptr;
    Check(::BCryptDuplicateHash(m_hHash, &hCopy, nullptr, 0, 0), "duplicating");
    auto* pBytes = static_cast<UCHAR*>(const_cast<void*>(pMore));
    NTSTATUS nStatus = 0;
    while (n > 0 && BCRYPT_SUCCESS(nStatus)) {
      const ULONG nPiece = static_cast<ULONG>(n < 0x40000000 ? n : 0x40000000);
      nStatus = ::BCryptHashData(hCopy, pBytes, nPiece, 0);
      pBytes += nPiece;
      n -= nPiece;
    }
    if (BCRYPT_SUCCESS(nStatus)) nStatus = ::BCryptFinishHash(hCopy, pDigest, static_cast<ULONG>(nSize), 0);
    ::BCryptDestroyHash(hCopy);
    Check(nStatus, "finishing a copy");
  }

private:
  void Start() { Check(::BCryptCreateHash(m_hAlgorithm, &m_hHash, nullptr, 0, nullptr, 0, 0), "creating a hash"); }
  void Check(NTSTATUS nStatus, const char* szWhat) const {
    if (!BCRYPT_SUCCESS(nStatus))
      throw std::runtime_error(std::string(m_szName) + ": " + szWhat + " failed with status " +
                               std::to_string(static_cast<unsigned long>(nStatus)));
  }

  const char* m_szName;
  BCRYPT_ALG_HANDLE m_hAlgorithm = nullptr;
  BCRYPT_HASH_HANDLE m_hHash = nullptr;
};

}  // namespace ZENIT::PLATFORM
