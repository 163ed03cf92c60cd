#include "ZODS-Core/DataStorageService/Tamrel/SessionChecksumPass.h"

#include <algorithm>
#include <cstring>

namespace Tamrel {

namespace {

// Entries lie in file order as a writer appends them: the header and checksum of each are read
// from a window over the session, a few large reads where two small ones per block made a
// million-spectrum file cost six million system calls. Whatever the window cannot give (an
// entry elsewhere, a damaged header) is read block by block, with its log lines.
constexpr size_t WINDOW_SIZE = size_t{1} << 20;

}  // namespace

// Entries out of file order would refill the window for every block: past twice the session's
// bytes the window gives up and the rest is read block by block.
CTamrel::CSession::CChecksumPass::CChecksumPass(const CSession& session)
    : m_session(session), m_nBudget(2 * uint64_t{session.m_nLength} + WINDOW_SIZE) {}

bool CTamrel::CSession::CChecksumPass::Fetch(uint64_t nAt, size_t n, uint8_t* pDst) {
  const uint64_t nSessionEnd = uint64_t{m_session.m_nPosition} + m_session.m_nLength;
  if (nAt < m_nWindowAt || nAt + n > m_nWindowAt + m_nWindowLength) {
    const size_t nWant = static_cast<size_t>(std::min<uint64_t>(WINDOW_SIZE, nSessionEnd - std::min(nAt, nSessionEnd)));
    if (nAt + n > nSessionEnd || n > nWant || nWant > m_nBudget) return false;
    m_nBudget -= nWant;
    m_vecWindow.resize(WINDOW_SIZE);
    m_nWindowAt = nAt;
    m_nWindowLength = m_session.m_pTamrel->ReadAtRaw(nAt, m_vecWindow.data(), nWant);
    if (n > m_nWindowLength) return false;
  }
  std::memcpy(pDst, m_vecWindow.data() + (nAt - m_nWindowAt), n);
  return true;
}

bool CTamrel::CSession::CChecksumPass::Step(size_t nEntries) {
  const auto& vecEntries = m_session.m_directory.GetEntries();
  const size_t nEnd = m_nNext + std::min(nEntries, vecEntries.size() - m_nNext);
  for (; m_nNext < nEnd && !m_bFailed; ++m_nNext) {
    const CDirectory::DirEntry& entry = vecEntries[m_nNext];
    Md5Digest digest;
    uint8_t arrHeader[BLOCK_HEADER_SIZE];
    SBlockHeader header;
    bool bRead = Fetch(entry.m_nPosition, BLOCK_HEADER_SIZE, arrHeader);
    if (bRead) {
      header.DecodeFrom(arrHeader);
      bRead = header.HasBlockMagic() &&
              Fetch(uint64_t{entry.m_nPosition} + BLOCK_HEADER_SIZE + header.nStoredLength, CHECKSUM_SIZE, digest.data());
    }
    if (!bRead && !m_session.LoadHeaderAndChecksum(entry.m_nPosition, digest)) m_bFailed = true;
    else m_md5.Update(digest.data(), digest.size());
  }
  // A block that cannot be loaded ends the pass: the checksum is all zero whatever follows.
  if (m_bFailed) m_nNext = vecEntries.size();
  return m_nNext == vecEntries.size();
}

Md5Digest CTamrel::CSession::CChecksumPass::Final() {
  if (m_bFailed) return Md5Digest{};
  return m_md5.Final();
}

}  // namespace Tamrel
