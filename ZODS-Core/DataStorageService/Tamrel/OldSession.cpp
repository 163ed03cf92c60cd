#include "ZODS-Core/DataStorageService/Tamrel/OldSession.h"

#include <algorithm>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/TamrelDiagnostics.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"

namespace Tamrel {

CTamrel::COldSession::COldSession(CTamrel& tamrel, uint32_t nPosition)
    : CSession(tamrel, nPosition, tamrel.m_newDirectoryVersion) {
  const std::string& strPath = tamrel.m_strPath;
  const SSessionHeader header = ReadSessionHeader("Session", nullptr);
  m_nLength = header.nLength;
  m_nDirectoryOffset = header.nDirectoryOffset;
  m_nTag = header.nTag;
  m_arrReserved = header.arrReserved;

  // A reader takes the file's size before it reads the sessions. A writer that finished this
  // session meanwhile left a header naming a directory beyond that size: the file has grown
  // since, and its size is taken again. Read against the old size, the directory and the blocks
  // behind it would look cut off, and the whole session, every spectrum in it, would be missing
  // from this reading although it was there a moment before.
  if (!tamrel.IsWritable() && uint64_t{nPosition} + std::max(m_nLength, m_nDirectoryOffset) > tamrel.m_nFileSize)
    tamrel.TakeFileSize();

  bool bDirectoryRead = false;
  const uint64_t nDirectoryAt = uint64_t{nPosition} + m_nDirectoryOffset;
  if (m_nDirectoryOffset != 0 && nDirectoryAt <= UNKNOWN_POSITION) {
    uint64_t nAfter = 0;
    bDirectoryRead = m_directory.ReadFrom(*this, static_cast<uint32_t>(nDirectoryAt), nAfter);
    if (bDirectoryRead) {
      if (tamrel.ReadAtRaw(nAfter, m_digestChecksum.data(), CHECKSUM_SIZE) == CHECKSUM_SIZE) {
        m_bHasChecksum = true;
        const uint64_t nActual = nAfter + CHECKSUM_SIZE - nPosition;
        if (nActual != m_nLength) {
          LogProblem("CTamrel::COldSession::COldSession(): Len wrong! Should be " + Dec(m_nLength) +
                     " but is: " + Dec(static_cast<uint32_t>(nActual)) + "!");
          m_digestChecksum = ComputeSessionChecksum();
        } else {
          m_bClean = true;
        }
      } else {
        m_digestChecksum = Md5Digest{};
      }
    }
  }

  if (!bDirectoryRead) {
    m_bUnfinished = true;
    if (m_nDirectoryOffset == 0) {
      LogProblem("Session @" + Dec(nPosition) + " in file " + strPath + " has directory_offset==0!");
    } else {
      LogProblem("Session @" + Dec(nPosition) + " in file " + strPath + " has bad directory data! " +
                 "I'm trying to rebuild the list of contents.");
    }
    // An unfinished session runs to the end of the file.
    if (m_nLength == 0 && tamrel.m_nFileSize > nPosition)
      m_nLength = static_cast<uint32_t>(std::min<uint64_t>(tamrel.m_nFileSize - nPosition, UNKNOWN_POSITION));
    if (RebuildDirectory()) {
      MarkChecksumPending();
      m_bHasChecksum = true;
      m_bDamaged = true;
      m_bClean = true;
    } else {
      LogProblem("This thing is corrupted!  Have you killed the DataManager?!? " +
                 std::string("Session length is ") + Dec(m_nLength) + ".");
      tamrel.m_bCorrupt = true;
      tamrel.m_bReadOnly = true;
    }
  }

  if (tamrel.m_bReadOnly) {
    LogProblem("the tamrel in " + strPath + " is marked read-only. " +
               "Saving or changing data is not allowed!");
  }
  if (tamrel.m_bCorrupt) LogProblem("the tamrel in " + strPath + " is corrupted!");
}

bool CTamrel::COldSession::ContinueScan() {
  if (!m_bUnfinished || !m_bDamaged) return false;
  CTamrel& tamrel = *m_pTamrel;
  uint8_t arrHeader[SESSION_HEADER_SIZE];
  if (tamrel.ReadAtRaw(m_nPosition, arrHeader, SESSION_HEADER_SIZE) < SESSION_HEADER_SIZE) return false;
  SSessionHeader header;
  header.DecodeFrom(arrHeader);
  if (header.nMagic != SESSION_MAGIC || header.nLength != 0 || header.nDirectoryOffset != 0 || header.nTag != m_nTag)
    return false;
  const std::vector<CDirectory::DirEntry>& vecEntries = m_directory.GetEntries();
  if (!vecEntries.empty()) {
    // The file is only ever appended to: the newest block scanned lies where it lay.
    const CDirectory::DirEntry& last = vecEntries.back();
    uint8_t arrBlock[BLOCK_HEADER_SIZE];
    if (tamrel.ReadAtRaw(last.m_nPosition, arrBlock, BLOCK_HEADER_SIZE) < BLOCK_HEADER_SIZE) return false;
    SBlockHeader block;
    block.DecodeFrom(arrBlock);
    if (!block.HasBlockMagic() || block.nUniqueID != last.m_nUniqueID || block.nType != last.m_nType) return false;
  }
  const uint64_t nScanned = uint64_t{m_nPosition} + m_nLength;
  if (tamrel.m_nFileSize < nScanned) return false;
  m_nLength = static_cast<uint32_t>(std::min<uint64_t>(tamrel.m_nFileSize - m_nPosition, UNKNOWN_POSITION));
  if (!ScanBlocks(nScanned)) return false;
  MarkChecksumPending();
  return true;
}

}  // namespace Tamrel
