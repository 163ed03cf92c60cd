#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>
#include <string>

#include "platform/Sha1.h"

namespace ZENIT::PLATFORM {

// SHA-1 through the system's cryptography service (CNG). Each object opens its own provider,
// which keeps the objects independent of each other and of any process-wide state.

namespace {
void Check(NTSTATUS nStatus, const char* pWhat) {
  if (!BCRYPT_SUCCESS(nStatus))
    throw std::runtime_error(std::string("SHA-1: ") + pWhat + " failed with status " +
                             std::to_string(static_cast<unsigned long>(nStatus)));
}
}  // namespace

struct CSha1::SImpl {
  BCRYPT_ALG_HANDLE hAlgorithm = nullptr;
  BCRYPT_HASH_HANDLE hHash = nullptr;

  SImpl() {
    Check(::BCryptOpenAlgorithmProvider(&hAlgorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0), "opening the provider");
    try {
      Start();
    } catch (...) {
      ::BCryptCloseAlgorithmProvider(hAlgorithm, 0);
      throw;
    }
  }
  ~SImpl() {
    if (hHash) ::BCryptDestroyHash(hHash);
    ::BCryptCloseAlgorithmProvider(hAlgorithm, 0);
  }
  void Start() { Check(::BCryptCreateHash(hAlgorithm, &hHash, nullptr, 0, nullptr, 0, 0), "creating a hash"); }
};

CSha1::CSha1() : m_pImpl(std::make_unique<SImpl>()) {}
CSha1::~CSha1() = default;

void CSha1::Update(const void* pData, size_t n) {
  // The call takes a 32-bit length.
  auto* pBytes = static_cast<UCHAR*>(const_cast<void*>(pData));
  while (n > 0) {
    const ULONG nPiece = static_cast<ULONG>(n < 0x40000000 ? n : 0x40000000);
    Check(::BCryptHashData(m_pImpl->hHash, pBytes, nPiece, 0), "hashing");
    pBytes += nPiece;
    n -= nPiece;
  }
}

Sha1Digest CSha1::Final() {
  Sha1Digest digest{};
  Check(::BCryptFinishHash(m_pImpl->hHash, digest.data(), static_cast<ULONG>(digest.size()), 0), "finishing");
  // A finished hash cannot take more data: the next message starts on a fresh one.
  ::BCryptDestroyHash(m_pImpl->hHash);
  m_pImpl->hHash = nullptr;
  m_pImpl->Start();
  return digest;
}

Sha1Digest CSha1::Digest(const void* pData, size_t n) {
  CSha1 sha1;
  sha1.Update(pData, n);
  return sha1.Final();
}

}  // namespace ZENIT::PLATFORM
