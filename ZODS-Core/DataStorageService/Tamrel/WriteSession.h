#pragma once

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "platform/Md5.h"

namespace Tamrel {

// The session being appended to. Construction writes its header with length 0 and directory
// offset 0 at the position; blocks follow one another; Finish() writes the directory with its
// reserve and the session checksum and only then fills in length and directory offset, so a
// session cut short anywhere is recognisable as unfinished.
class CTamrel::CWriteSession : public CTamrel::CSession {
public:
  CWriteSession(CTamrel& tamrel, uint32_t nPosition, uint32_t nTag);

  // Writes a block at the write position and indexes it; a wildcard option fails before
  // anything is written.
  void AppendDataBlock(int32_t nType, uint32_t nUniqueID, uint32_t nAttributes,
                       const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                       const ZENIT::ZRL::GENERIC::CBinary& binData, uint32_t nSlack,
                       bool bCompress);
  // Takes over an interrupted session that starts where this one does: its reserved header words
  // and length, and its blocks (scanned again), after which this session is written. Fails with
  // TAMREL_ERR_SESSION_WRITE when the blocks no longer scan.
  void TransferStatus(const CSession& damaged);
  // A block of this session was rewritten in place: the running checksum no longer holds.
  void InvalidateChecksum() noexcept { m_bChecksumStale = true; }
  void Finish();

  size_t GetBlockCount() const noexcept { return m_directory.GetEntryCount(); }
  uint64_t GetWritePosition() const noexcept { return m_nWritePosition; }

private:
  uint64_t m_nWritePosition;
  ZENIT::PLATFORM::CMd5 m_md5Session;
  bool m_bChecksumStale = false;
};

}  // namespace Tamrel
