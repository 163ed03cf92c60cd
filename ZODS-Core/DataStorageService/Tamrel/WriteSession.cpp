/*
 * Writes one session at the end of a container and then seals it. The constructor puts down a
 * header with zero length and zero directory offset. AppendDataBlock writes each block after the
 * previous one, adds it to the session's directory and feeds the block's digest into a running
 * MD5. TransferStatus may instead adopt the blocks of an interrupted session at the same position.
 * Finish must come last: it writes directory, session checksum and then the completed header, and
 * updates the in-memory state only after that header is written.
 */
#include "ZODS-Core/DataStorageService/Tamrel/WriteSession.h"

#include "ZODS-Core/DataStorageService/Tamrel/TamrelDiagnostics.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"
#include "ZRL/ZRLGeneric/DSSException.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::CBinary;

CTamrel::CWriteSession::CWriteSession(CTamrel& tamrel, uint32_t nPosition, uint32_t nTag)
    : CSession(tamrel, nPosition, tamrel.m_newDirectoryVersion),
      m_nWritePosition(uint64_t{nPosition} + SESSION_HEADER_SIZE) {
  m_nTag = nTag;
  SSessionHeader header;
  header.nTag = nTag;
  uint8_t arrHeader[SESSION_HEADER_SIZE];
  header.EncodeTo(arrHeader);
  // The default header has length 0 and directory offset 0, which mark the session as unfinished
  // on disk until Finish rewrites it.
  tamrel.WriteAt(nPosition, arrHeader, SESSION_HEADER_SIZE, TAMREL_ERR_SESSION_WRITE);
}

void CTamrel::CWriteSession::AppendDataBlock(int32_t nType, uint32_t nUniqueID, uint32_t nAttributes,
                                             const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                                             const CBinary& binData, uint32_t nSlack, bool bCompress) {
  // A wildcard option fails here, before anything is written.
  CDirectory::CheckNoWildcard(arrOptions);
  CTamrel& tamrel = *m_pTamrel;
  CBinary binDeflated;
  const CBinary* pStored = &binData;
  SBlockHeader header;
  header.nMagic = BLOCK_MAGIC_PLAIN;
  // Empty data is stored plain. Deflated data is used only if compression succeeds and the result
  // is no larger: 1000 bytes that deflate to 1200 are stored plain, while 1000 that deflate to 400
  // are stored compressed.
  if (bCompress && !binData.IsEmpty() && binData.Compress(binDeflated, COMPRESSION_LEVEL) &&
      binDeflated.GetSize() <= binData.GetSize()) {
    pStored = &binDeflated;
    header.nMagic = BLOCK_MAGIC_COMPRESSED;
  }
  // Positions are 32-bit: a block that would end beyond them cannot be addressed.
  const uint64_t nNext = m_nWritePosition + BLOCK_FRAME_SIZE + pStored->GetSize() + nSlack;
  // The end is computed in 64 bits, so an overflow is caught here rather than wrapping into a
  // valid-looking 32-bit position.
  if (nNext > UNKNOWN_POSITION) ThrowDSS(TAMREL_ERR_BLOCK_WRITE, "file full", tamrel.m_strPath, __LINE__);

  header.nSlackLength = nSlack;
  header.nType = nType;
  header.nUniqueID = nUniqueID;
  header.nAttributes = nAttributes;
  header.SetOptions(arrOptions);
  const Md5Digest digest = tamrel.WriteBlockAt(m_nWritePosition, header, *pStored);
  // The session checksum is built from the block digests in write order, not from the raw file
  // bytes.
  m_md5Session.Update(digest.data(), digest.size());
  m_directory.Add_T(nType, static_cast<uint32_t>(m_nWritePosition), nUniqueID, nAttributes,
                    arrOptions, header.nStoredLength + nSlack);
  // The next block starts right after this block's frame, stored payload and slack.
  m_nWritePosition = nNext;
}

void CTamrel::CWriteSession::TransferStatus(const CSession& damaged) {
  CTamrel& tamrel = *m_pTamrel;
  // The reserved words and length come from the damaged session. The header rewritten below still
  // carries length 0, so the session stays unfinished on disk until Finish.
  m_arrReserved = damaged.GetReservedWords();
  m_nLength = damaged.GetLength();
  SSessionHeader header;
  header.nTag = m_nTag;
  header.arrReserved = m_arrReserved;
  uint8_t arrHeader[SESSION_HEADER_SIZE];
  header.EncodeTo(arrHeader);
  tamrel.WriteAt(m_nPosition, arrHeader, SESSION_HEADER_SIZE, TAMREL_ERR_SESSION_WRITE);
  if (!RebuildDirectory()) {
    LogProblem("couldn't rebuild-directory while CSession::TransferStatus!");
    // Finishing with a partial directory would drop the blocks it misses for good.
    ThrowDSS(TAMREL_ERR_SESSION_WRITE, "CSession::TransferStatus", tamrel.m_strPath, __LINE__);
  }
  // Writing resumes at the end of the adopted session. For a session at 1000 with length 300, that
  // is 1300.
  m_nWritePosition = uint64_t{m_nPosition} + m_nLength;
  // The running MD5 never saw the adopted blocks, so Finish recomputes the checksum over the whole
  // session.
  m_bChecksumStale = true;
}

void CTamrel::CWriteSession::Finish() {
  CTamrel& tamrel = *m_pTamrel;
  const Md5Digest digestSession = m_bChecksumStale ? ComputeSessionChecksum() : m_md5Session.Final();
  const uint32_t nDirectoryID = tamrel.GetNextUniqueID();
  tamrel.WriteFileHeader();

  // The directory goes where the next block would have gone.
  const uint32_t nDirectoryAt = static_cast<uint32_t>(m_nWritePosition);
  m_directory.WriteOut(*this, nDirectoryAt, nDirectoryID);
  // The planned size includes the directory's reserve, so the checksum lands after it. For a
  // directory at 5000 with planned size 200, that is 5000 + BLOCK_FRAME_SIZE + 200.
  m_nWritePosition = uint64_t{nDirectoryAt} + BLOCK_FRAME_SIZE + m_directory.GetPlannedSize();
  tamrel.WriteAt(m_nWritePosition, digestSession.data(), CHECKSUM_SIZE, TAMREL_ERR_BLOCK_WRITE);
  m_nWritePosition += CHECKSUM_SIZE;

  // Length and directory offset go in last: until then the session reads as unfinished.
  SSessionHeader header =
      ReadSessionHeader("Session:Finish", "CTamrel::CWriteSession::Finish(): Cannot read in header!");
  header.nLength = static_cast<uint32_t>(m_nWritePosition - m_nPosition);
  // The offset is relative to the session start: a session at 1000 with its directory at 5000
  // stores 4000.
  header.nDirectoryOffset = nDirectoryAt - m_nPosition;
  uint8_t arrHeader[SESSION_HEADER_SIZE];
  header.EncodeTo(arrHeader);
  try {
    tamrel.WriteAt(m_nPosition, arrHeader, SESSION_HEADER_SIZE, TAMREL_ERR_SESSION_WRITE);
  } catch (const ZENIT::ZRL::GENERIC::CDSSException&) {
    LogProblem("CTamrel::CWriteSession::Finish(): Cannot re-write header!");
    // Nothing below runs, so the in-memory session also stays unfinished.
    throw;
  }
  m_nLength = header.nLength;
  m_nDirectoryOffset = header.nDirectoryOffset;
  m_digestChecksum = digestSession;
  m_bHasChecksum = true;
  m_bClean = true;
}

}  // namespace Tamrel
