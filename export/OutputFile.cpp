#include "export/OutputFile.h"

#include <zlib.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "export/ExportConstants.h"

namespace ZENIT::EXPORT {

namespace {

// Large enough that the per-call cost of the C library and zlib disappears, small enough not to
// matter beside the arrays of one spectrum.
constexpr size_t BUFFER_SIZE = 1 << 20;

std::string HexText(const PLATFORM::Sha1Digest& digest) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string strHex;
  for (uint8_t nByte : digest) {
    strHex += HEX[nByte >> 4];
    strHex += HEX[nByte & 15];
  }
  return strHex;
}

}  // namespace

COutputFile::COutputFile(const std::string& strPath, bool bGzip)
    : m_strPath(strPath), m_strPartialPath(strPath + std::string(PARTIAL_FILE_SUFFIX)), m_bGzip(bGzip) {
  m_strBuffer.reserve(BUFFER_SIZE);
  errno = 0;
  if (m_bGzip) {
    m_pGzFile = gzopen(m_strPartialPath.c_str(), "wb");
    if (!m_pGzFile) Fail("cannot create");
    gzbuffer(static_cast<gzFile>(m_pGzFile), BUFFER_SIZE);
  } else {
    m_pFile = std::fopen(m_strPartialPath.c_str(), "wb");
    if (!m_pFile) Fail("cannot create");
  }
}

COutputFile::~COutputFile() {
  if (m_bCommitted) return;
  CloseQuietly();
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(m_strPartialPath), ec);
}

void COutputFile::Write(std::string_view svBytes) {
  if (m_pSha1) m_pSha1->Update(svBytes.data(), svBytes.size());
  m_nPosition += svBytes.size();
  if (m_strBuffer.size() + svBytes.size() > BUFFER_SIZE) {
    Drain();
    // A piece larger than the buffer goes out as it is instead of being copied first.
    if (svBytes.size() > BUFFER_SIZE) {
      m_strBuffer.assign(svBytes);
      Drain();
      m_strBuffer.reserve(BUFFER_SIZE);
      return;
    }
  }
  m_strBuffer.append(svBytes);
}

void COutputFile::StartChecksum() { m_pSha1 = std::make_unique<PLATFORM::CSha1>(); }

std::string COutputFile::ChecksumSoFar() {
  if (!m_pSha1) throw std::logic_error("no checksum was started");
  return HexText(m_pSha1->Final());
}

void COutputFile::Drain() {
  if (m_strBuffer.empty()) return;
  errno = 0;
  if (m_bGzip) {
    // gzwrite takes an unsigned count: hand it the buffer in pieces a 32-bit count holds.
    const char* pData = m_strBuffer.data();
    size_t nLeft = m_strBuffer.size();
    while (nLeft > 0) {
      const unsigned nPiece = static_cast<unsigned>(nLeft < (1u << 30) ? nLeft : (1u << 30));
      if (gzwrite(static_cast<gzFile>(m_pGzFile), pData, nPiece) != static_cast<int>(nPiece)) Fail("cannot write");
      pData += nPiece;
      nLeft -= nPiece;
    }
  } else if (std::fwrite(m_strBuffer.data(), 1, m_strBuffer.size(), m_pFile) != m_strBuffer.size()) {
    Fail("cannot write");
  }
  m_strBuffer.clear();
}

void COutputFile::Commit() {
  Drain();
  errno = 0;
  // Closing flushes the last bytes, so only a successful close means the file is complete.
  if (m_bGzip) {
    const int nResult = gzclose(static_cast<gzFile>(m_pGzFile));
    m_pGzFile = nullptr;
    if (nResult != Z_OK) Fail("cannot write");
  } else {
    const int nResult = std::fclose(m_pFile);
    m_pFile = nullptr;
    if (nResult != 0) Fail("cannot write");
  }
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(m_strPartialPath), std::filesystem::path(m_strPath), ec);
  if (ec) throw std::runtime_error("cannot move " + m_strPartialPath + " to " + m_strPath + ": " + ec.message());
  m_bCommitted = true;
}

void COutputFile::Fail(const std::string& strWhat) const {
  const int nError = errno;
  std::string strMessage = strWhat + " " + m_strPartialPath;
  if (nError != 0) strMessage += ": " + std::generic_category().message(nError);
  throw std::runtime_error(strMessage);
}

void COutputFile::CloseQuietly() noexcept {
  if (m_pGzFile) gzclose(static_cast<gzFile>(m_pGzFile));
  if (m_pFile) std::fclose(m_pFile);
  m_pGzFile = nullptr;
  m_pFile = nullptr;
}

}  // namespace ZENIT::EXPORT
