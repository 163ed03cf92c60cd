/*
 * Reads the blocks of one session from the container file and builds its directory again when it
 * must. ReadBlock is the single reader: it reads header, payload and checksum, checks the magic,
 * an expected ID and the MD5, then copies or inflates the payload and may split it. The public
 * read methods only fill an SReadControl and clamp the next position it returns. Lookups go
 * through m_directory, while RebuildDirectory and ScanBlocks walk the blocks from a start position
 * to the session's end and add each one to the directory. The session checksum is computed on
 * demand under m_mutexChecksum.
 */
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/StdCompat.h"
#include "ZODS-Core/DataStorageService/Tamrel/SessionChecksumPass.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelDiagnostics.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"
#include "ZRL/ZRLGeneric/InflateLimit.h"

namespace Tamrel {

using ZENIT::PLATFORM::CMd5;
using ZENIT::ZRL::GENERIC::CBinary;

namespace {

// Saturates instead of wrapping, so a 64-bit position such as 0x100000010 becomes 0xFFFFFFFF.
uint32_t Clamp32(uint64_t nValue) noexcept {
  return static_cast<uint32_t>(std::min<uint64_t>(nValue, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

CTamrel::CSession::CSession(CTamrel& tamrel, uint32_t nPosition,
                            const ZENIT::ZRL::GENERIC::CVersionNumber& version)
    : m_pTamrel(&tamrel), m_nPosition(nPosition), m_directory(version) {}

uint64_t CTamrel::CSession::ReadBlock(uint64_t nPosition, const SReadControl& control,
                                      SDataBlock& block, bool* pbCompressed) const {
  const CTamrel& tamrel = *m_pTamrel;
  const uint64_t nFileSize = tamrel.m_nFileSize;
  // Every failure reports the container's path and this lambda's line, not the line of the check
  // that failed.
  const auto Fail = [&](uint32_t nCode, const char* pszText) {
    ThrowDSS(nCode, pszText, tamrel.m_strPath, __LINE__);
  };
  // The subtraction runs only after nPosition <= nFileSize, so it cannot wrap. For example, a
  // 1000-byte file at position 900 fits 100 bytes but not 150.
  const auto FitsInFile = [&](uint64_t nBytes) {
    return nPosition <= nFileSize && nBytes <= nFileSize - nPosition &&
           nBytes <= std::numeric_limits<size_t>::max();
  };

  // With the space from the directory, header, payload and checksum come in one read.
  size_t nWanted = BLOCK_HEADER_SIZE;
  // The directory's space is stored plus slack length. When that whole frame fits in the file, one
  // read covers everything; otherwise only the header is read first.
  if (control.oSpace && FitsInFile(uint64_t{BLOCK_FRAME_SIZE} + *control.oSpace))
    nWanted = BLOCK_FRAME_SIZE + static_cast<size_t>(*control.oSpace);
  auto pBuffer = ZENIT::PLATFORM::UninitialisedArray<uint8_t>(nWanted);
  // Near the file's end nHave may be less than nWanted. Only the header is required at this point.
  size_t nHave = tamrel.ReadAtRaw(nPosition, pBuffer.get(), nWanted);
  if (nHave < BLOCK_HEADER_SIZE) Fail(TAMREL_ERR_BLOCK_HEADER, "read error");

  SBlockHeader header;
  header.DecodeFrom(pBuffer.get());
  if (!header.HasBlockMagic()) Fail(TAMREL_ERR_BLOCK_HEADER, "magic mismatch");
  if (control.oExpectedID && header.nUniqueID != *control.oExpectedID) {
    LogProblem("CTamrel::CSession::FindID: Read header's id mismatches what the directory says!");
    Fail(TAMREL_ERR_BLOCK_HEADER, "uniqueID mismatch");
  }

  const uint64_t nNeeded = uint64_t{BLOCK_FRAME_SIZE} + header.nStoredLength;
  // The bytes already read are copied into the larger buffer, and only the rest is read.
  if (nNeeded > nHave) {
    // A stored length is believed only as far as the file reaches, before memory is set aside.
    if (!FitsInFile(nNeeded)) Fail(TAMREL_ERR_BLOCK_DATA, "read error");
    auto pWhole = ZENIT::PLATFORM::UninitialisedArray<uint8_t>(static_cast<size_t>(nNeeded));
    std::memcpy(pWhole.get(), pBuffer.get(), nHave);
    const size_t nRest = static_cast<size_t>(nNeeded) - nHave;
    if (tamrel.ReadAtRaw(nPosition + nHave, pWhole.get() + nHave, nRest) < nRest)
      Fail(TAMREL_ERR_BLOCK_DATA, "read error");
    pBuffer = std::move(pWhole);
    nHave = static_cast<size_t>(nNeeded);
  }

  const uint8_t* pStored = pBuffer.get() + BLOCK_HEADER_SIZE;
  const size_t nStored = header.nStoredLength;
  // The stored digest follows the payload directly. The calculated one covers header and payload,
  // so a damaged header fails the check as well.
  std::memcpy(block.digestStored.data(), pStored + nStored, CHECKSUM_SIZE);
  const Md5Digest digestCalculated = CMd5::Digest(pBuffer.get(), BLOCK_HEADER_SIZE + nStored);
  block.bChecksumOK = digestCalculated == block.digestStored;
  // A mismatch is only logged here. Callers decide on bChecksumOK, and ScanBlocks stops on it.
  if (!block.bChecksumOK) {
    const bool bSplitForm = control.oSplit.has_value();
    LogProblem(std::string(bSplitForm ? "CTamrel::CSession::ReadDataBlockDirect(2)"
                                      : "CTamrel::CSession::ReadDataBlockDirect()") +
               ": Checksum mismatch for block starting at " + Dec(Clamp32(nPosition)) +
               " having type " + DataBlockTypeName(header.nType));
    const auto Show = bSplitForm ? DigestWords : DigestBytes;
    LogProblem("Read Checksum:    " + Show(block.digestStored));
    LogProblem("Calc'ed Checksum: " + Show(digestCalculated));
  }

  // ReadStoredBlock and ScanBlocks turn bInflate off to get the payload exactly as stored.
  if (header.IsCompressed() && control.bInflate) {
    // A payload that does not inflate, or would inflate past the limit, is handed out as stored.
    ZENIT::ZRL::GENERIC::UncompressAtMost(CBinary(pStored, nStored), block.binData, BLOCK_INFLATED_MAX_SIZE);
  } else {
    block.binData.Assign(pStored, nStored);
  }
  // The first nSplit bytes stay in binData and the rest go to binRest. For example, 100 bytes
  // split at 60 give 60 and 40, split at 100 leave binRest empty, and split at 120 fail.
  if (control.oSplit) {
    const size_t nSplit = *control.oSplit;
    const size_t nSize = block.binData.GetSize();
    if (nSize < nSplit) Fail(TAMREL_ERR_SPLIT, "CSession:ReadDataBlockDirect");
    block.binRest.Clear();
    if (nSize > nSplit) block.binRest.Assign(block.binData.GetData() + nSplit, nSize - nSplit);
    block.binData.Resize(nSplit);
  }

  if (pbCompressed) *pbCompressed = header.IsCompressed();
  block.nType = header.nType;
  block.nUniqueID = header.nUniqueID;
  block.nAttributes = header.nAttributes;
  block.arrOptions = header.GetOptions();
  // This is the space the directory records for the block. It is later passed back as oSpace so
  // the block comes in one read.
  block.nSpace = Clamp32(uint64_t{header.nStoredLength} + header.nSlackLength);
  // The position right after this block, which ScanBlocks and ReadDataBlockDirect take as the next
  // block.
  return nPosition + BLOCK_HEADER_SIZE + header.TailSize();
}

// False only when the directory lacks the ID. A header that is unreadable, has no magic or names
// another ID throws instead.
bool CTamrel::CSession::FindID(uint32_t nUniqueID, uint32_t& nPosition, uint32_t& nSpace) const {
  if (!m_directory.Locate(nUniqueID, nPosition, nSpace)) return false;
  uint8_t arrHeader[BLOCK_HEADER_SIZE];
  const std::string& strPath = m_pTamrel->m_strPath;
  if (m_pTamrel->ReadAtRaw(nPosition, arrHeader, BLOCK_HEADER_SIZE) < BLOCK_HEADER_SIZE)
    ThrowDSS(TAMREL_ERR_BLOCK_HEADER, "read error", strPath, __LINE__);
  SBlockHeader header;
  header.DecodeFrom(arrHeader);
  if (!header.HasBlockMagic()) ThrowDSS(TAMREL_ERR_BLOCK_HEADER, "magic mismatch", strPath, __LINE__);
  if (header.nUniqueID != nUniqueID) {
    LogProblem("CTamrel::CSession::FindID: Read header's id mismatches what the directory says!");
    ThrowDSS(TAMREL_ERR_BLOCK_HEADER, "uniqueID mismatch", strPath, __LINE__);
  }
  return true;
}

void CTamrel::CSession::ReadDataBlockDirect(uint32_t& nPosition, SDataBlock& block) const {
  // Past 4 GiB the next position saturates at UINT32_MAX.
  nPosition = Clamp32(ReadBlock(nPosition, {}, block));
}

void CTamrel::CSession::ReadDataBlockDirect(uint32_t& nPosition, uint32_t nSplit,
                                            SDataBlock& block) const {
  SReadControl control;
  control.oSplit = nSplit;
  nPosition = Clamp32(ReadBlock(nPosition, control, block));
}

// Returns whether the stored payload is compressed, since binData then holds the compressed bytes.
bool CTamrel::CSession::ReadStoredBlock(uint32_t& nPosition, SDataBlock& block) const {
  SReadControl control;
  control.bInflate = false;
  bool bCompressed = false;
  nPosition = Clamp32(ReadBlock(nPosition, control, block, &bCompressed));
  return bCompressed;
}

// The header's ID must match the directory's, or ReadBlock throws. The next position it returns is
// not needed here.
bool CTamrel::CSession::ReadDataBlockByID(uint32_t nUniqueID, SDataBlock& block) const {
  uint32_t nPosition = 0;
  uint32_t nSpace = 0;
  if (!m_directory.Locate(nUniqueID, nPosition, nSpace)) return false;
  SReadControl control;
  control.oSpace = nSpace;
  control.oExpectedID = nUniqueID;
  ReadBlock(nPosition, control, block);
  return true;
}

bool CTamrel::CSession::ReadDataBlockByKey(const CSearchOptions& exactKey, SDataBlock& block) const {
  const CDirectory::DirEntry* pEntry = m_directory.FindExact(exactKey);
  if (pEntry == nullptr) return false;
  SReadControl control;
  control.oSpace = pEntry->m_nSpace;
  control.oExpectedID = pEntry->m_nUniqueID;
  ReadBlock(pEntry->m_nPosition, control, block);
  return true;
}

uint32_t CTamrel::CSession::FindFirst(const CSearchOptions& key, uint32_t& nPosition,
                                      uint32_t& nUniqueID) const {
  // Handle 0 starts the search; the handle returned is passed to FindNext to go on.
  return m_directory.FindNext(key, 0, nPosition, nUniqueID);
}

uint32_t CTamrel::CSession::FindNext(const CSearchOptions& key, uint32_t nHandle,
                                     uint32_t& nPosition, uint32_t& nUniqueID) const {
  return m_directory.FindNext(key, nHandle, nPosition, nUniqueID);
}

// pszWho names the caller in the magic log line. pszReadErrorLine, when given, is logged only on a
// short read.
SSessionHeader CTamrel::CSession::ReadSessionHeader(const char* pszWho, const char* pszReadErrorLine) const {
  const std::string& strPath = m_pTamrel->m_strPath;
  uint8_t arrHeader[SESSION_HEADER_SIZE];
  if (m_pTamrel->ReadAtRaw(m_nPosition, arrHeader, SESSION_HEADER_SIZE) < SESSION_HEADER_SIZE) {
    if (pszReadErrorLine != nullptr) LogProblem(pszReadErrorLine);
    ThrowDSS(TAMREL_ERR_SESSION_HEADER, "read error", strPath, __LINE__);
  }
  SSessionHeader header;
  header.DecodeFrom(arrHeader);
  if (header.nMagic != SESSION_MAGIC) {
    LogProblem(std::string(pszWho) + ": Magic mismatch @ " + Dec(m_nPosition) + " is: " + Hex08(header.nMagic) +
               " but should be: " + Hex08(SESSION_MAGIC));
    ThrowDSS(TAMREL_ERR_SESSION_HEADER, "magic mismatch", strPath, __LINE__);
  }
  return header;
}

// Reads the header and the checksum but not the payload. Problems are logged and return false
// rather than throw.
bool CTamrel::CSession::LoadHeaderAndChecksum(uint32_t nPosition, Md5Digest& digest) const {
  uint8_t arrHeader[BLOCK_HEADER_SIZE];
  if (m_pTamrel->ReadAtRaw(nPosition, arrHeader, BLOCK_HEADER_SIZE) < BLOCK_HEADER_SIZE) {
    LogProblem("DataBlock_LoadHeaderAndChecksum: read error header @" + Dec(nPosition));
    return false;
  }
  SBlockHeader header;
  header.DecodeFrom(arrHeader);
  if (!header.HasBlockMagic()) {
    LogProblem("DataBlock_LoadHeaderAndChecksum: magic mismatch @" + Dec(nPosition));
    return false;
  }
  // Computed in 64 bits so that a position near 4 GiB plus the stored length does not wrap.
  const uint64_t nChecksumAt = uint64_t{nPosition} + BLOCK_HEADER_SIZE + header.nStoredLength;
  if (m_pTamrel->ReadAtRaw(nChecksumAt, digest.data(), CHECKSUM_SIZE) < CHECKSUM_SIZE) {
    LogProblem("DataBlock_LoadHeaderAndChecksum: read error checksum id: " + Dec(header.nUniqueID) +
               " @" + Dec(nPosition));
    return false;
  }
  return true;
}

Md5Digest CTamrel::CSession::ComputeSessionChecksum() const {
  CChecksumPass pass(*this);
  pass.Step(m_directory.GetEntries().size());
  return pass.Final();
}

void CTamrel::CSession::ComputePendingChecksum() const {
  // The flag is tested again under the lock, so concurrent callers compute the digest once. The
  // release store orders the digest write before the flag turns false.
  const std::lock_guard guard(m_mutexChecksum);
  if (!m_bChecksumPending.load(std::memory_order_relaxed)) return;
  m_digestChecksum = ComputeSessionChecksum();
  m_bChecksumPending.store(false, std::memory_order_release);
}

bool CTamrel::CSession::RebuildDirectory() {
  // Room for a typical session up front, as a scan cannot know the count.
  constexpr size_t REBUILD_INITIAL_ENTRIES = 400;
  // Cleared first so that entries read before do not mix with the scan's.
  m_directory.Clear();
  m_directory.Reserve(REBUILD_INITIAL_ENTRIES);
  return ScanBlocks(uint64_t{m_nPosition} + SESSION_HEADER_SIZE);
}

bool CTamrel::CSession::ScanBlocks(uint64_t nFrom) {
  // For an unfinished session, the constructor has set m_nLength to reach the file's end.
  const uint64_t nEnd = uint64_t{m_nPosition} + m_nLength;
  uint64_t nPosition = nFrom;
  SReadControl control;
  control.bInflate = false;  // only the checksum matters here
  // A session that runs to the end of the file may end in the block a writer was writing when it
  // stopped: the file ends inside its header, payload or checksum. The blocks before it are
  // whole; the session ends where that block begins, and the block is not there yet. Only for
  // reading: a repair would write its directory there and leave the cut bytes behind it.
  const bool bToFileEnd = nEnd == m_pTamrel->m_nFileSize && !m_pTamrel->IsWritable();
  // True when fewer than a header's bytes remain, the header cannot be read, or a header with
  // magic claims more than remains. For example, 100 bytes left and a stored length of 200 count
  // as cut short. A header without magic is not cut short, so ReadBlock then throws.
  const auto CutShortAt = [&](uint64_t nAt) {
    if (nEnd - nAt < BLOCK_HEADER_SIZE) return true;
    uint8_t arrHeader[BLOCK_HEADER_SIZE];
    if (m_pTamrel->ReadAtRaw(nAt, arrHeader, BLOCK_HEADER_SIZE) < BLOCK_HEADER_SIZE) return true;
    SBlockHeader header;
    header.DecodeFrom(arrHeader);
    return header.HasBlockMagic() && uint64_t{BLOCK_FRAME_SIZE} + header.nStoredLength > nEnd - nAt;
  };
  // Every block is at least BLOCK_FRAME_SIZE long, so the scan always moves towards nEnd.
  while (nPosition <= std::numeric_limits<uint32_t>::max()) {
    if (bToFileEnd && CutShortAt(nPosition)) {
      // The session now ends at the last whole block. ContinueScan later resumes from there.
      m_nLength = static_cast<uint32_t>(nPosition - m_nPosition);
      return true;
    }
    SDataBlock block;
    const uint64_t nNext = ReadBlock(nPosition, control, block);
    // A checksum mismatch, or a block of type DATABLOCK_CONTENTS or DATABLOCK_NONE, fails the
    // scan.
    if (!block.bChecksumOK) return false;
    if (block.nType == DATABLOCK_CONTENTS || block.nType == DATABLOCK_NONE) return false;
    m_directory.Add_T(block.nType, static_cast<uint32_t>(nPosition), block.nUniqueID,
                      block.nAttributes, block.arrOptions, block.nSpace);
    // The last block must end exactly at the session's end. A block reaching past it fails the
    // scan.
    if (nNext == nEnd) return true;
    if (nNext > nEnd) return false;
    nPosition = nNext;
  }
  return false;
}

}  // namespace Tamrel
