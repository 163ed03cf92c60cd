#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "ZODS-Core/DataStorageService/Tamrel/Directory.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"

namespace Tamrel {

// One session of a container: where it lies, its directory and its checksum, and the block
// reads at positions inside it. Reads are positioned and const, so one session serves several
// reading threads. How a session comes to be is the business of COldSession (read from the
// file) and CWriteSession (being written).
class CTamrel::CSession {
public:
  virtual ~CSession() = default;
  CSession(const CSession&) = delete;
  CSession& operator=(const CSession&) = delete;

  // Position and space of the block with the ID, after checking that a block header with that ID
  // lies there (TAMREL_ERR_BLOCK_HEADER otherwise); false when the directory lacks the ID.
  bool FindID(uint32_t nUniqueID, uint32_t& nPosition, uint32_t& nSpace) const;
  // Reads the block at the position and advances the position past its slack. A checksum
  // mismatch is logged and reported in bChecksumOK, not thrown.
  void ReadDataBlockDirect(uint32_t& nPosition, SDataBlock& block) const;
  // As above, the payload split after nSplit bytes into binData and binRest; a shorter payload
  // fails with TAMREL_ERR_SPLIT.
  void ReadDataBlockDirect(uint32_t& nPosition, uint32_t nSplit, SDataBlock& block) const;
  // As the first form, but the payload is handed out as stored, deflated or not; true when it
  // is stored deflated. For checks of the stored bytes, which must not hold an inflated copy.
  bool ReadStoredBlock(uint32_t& nPosition, SDataBlock& block) const;
  // The block of an ID that the directory holds, read with one positioned read.
  bool ReadDataBlockByID(uint32_t nUniqueID, SDataBlock& block) const;
  // The same for the block this session's directory has under an exact key.
  bool ReadDataBlockByKey(const CSearchOptions& exactKey, SDataBlock& block) const;

  uint32_t FindFirst(const CSearchOptions& key, uint32_t& nPosition, uint32_t& nUniqueID) const;
  uint32_t FindNext(const CSearchOptions& key, uint32_t nHandle, uint32_t& nPosition,
                    uint32_t& nUniqueID) const;

  // MD5 over the stored checksums of the directory's entries in entry order; all zero when a
  // block cannot be loaded.
  Md5Digest ComputeSessionChecksum() const;
  class CChecksumPass;  // the same, a number of entries at a time
  // Scans the blocks from the session header to the session's end and indexes them; false when
  // a block is damaged, is a directory, or runs past the end. Read for reading, a session that
  // runs to the end of the file ends before a last block the file ends inside of (a writer
  // stopped while writing it), its length shortened to the blocks before it. Read errors are
  // thrown.
  bool RebuildDirectory();

  uint32_t GetPosition() const noexcept { return m_nPosition; }
  uint32_t GetLength() const noexcept { return m_nLength; }
  uint32_t GetDirectoryOffset() const noexcept { return m_nDirectoryOffset; }
  uint32_t GetTag() const noexcept { return m_nTag; }
  const std::array<uint32_t, 3>& GetReservedWords() const noexcept { return m_arrReserved; }
  // A session scanned from its blocks computes its checksum on the first request: a reader
  // following a writer scans the growing session at every poll, and only a check wants the sum.
  const Md5Digest& GetChecksum() const {
    if (m_bChecksumPending.load(std::memory_order_acquire)) ComputePendingChecksum();
    return m_digestChecksum;
  }
  bool HasChecksum() const noexcept { return m_bHasChecksum; }
  bool IsClean() const noexcept { return m_bClean; }
  bool IsDamaged() const noexcept { return m_bDamaged; }
  // Read without a directory block: the session is still being written, or its writer stopped.
  bool IsUnfinished() const noexcept { return m_bUnfinished; }
  const CDirectory& GetDirectory() const noexcept { return m_directory; }
  CTamrel& GetTamrel() const noexcept { return *m_pTamrel; }

protected:
  CSession(CTamrel& tamrel, uint32_t nPosition, const ZENIT::ZRL::GENERIC::CVersionNumber& version);

  // How a block read is done: with the directory's space one read takes header, payload and
  // checksum; the expected ID is checked as FindID does.
  struct SReadControl {
    std::optional<uint32_t> oSpace;
    std::optional<uint32_t> oExpectedID;
    std::optional<uint32_t> oSplit;
    bool bInflate = true;
  };
  // Reads the block at the position; returns the position after it (slack included), which may
  // lie beyond 32 bits for a damaged length. pbCompressed, when given, receives whether the
  // payload is stored deflated.
  uint64_t ReadBlock(uint64_t nPosition, const SReadControl& control, SDataBlock& block,
                     bool* pbCompressed = nullptr) const;
  // The session header at the session's position. A short read (logged when a line is given)
  // and a wrong magic (logged as "<who>: Magic mismatch @ ...") fail with
  // TAMREL_ERR_SESSION_HEADER.
  SSessionHeader ReadSessionHeader(const char* pszWho, const char* pszReadErrorLine) const;
  // Header and stored checksum of a block, for the session checksum; false (logged) on failure.
  bool LoadHeaderAndChecksum(uint32_t nPosition, Md5Digest& digest) const;
  // Scans and indexes the blocks from the position to the session's end, as RebuildDirectory
  // describes; the directory keeps what an earlier scan found before the position.
  bool ScanBlocks(uint64_t nFrom);
  // The checksum is computed when first asked for (GetChecksum); set under the container's lock
  // alone, so that readers only ever see it go from pending to done.
  void MarkChecksumPending() noexcept { m_bChecksumPending.store(true, std::memory_order_release); }
  void ComputePendingChecksum() const;

  CTamrel* m_pTamrel;
  uint32_t m_nPosition;
  uint32_t m_nLength = 0;
  uint32_t m_nDirectoryOffset = 0;
  uint32_t m_nTag = 0;
  std::array<uint32_t, 3> m_arrReserved{};
  CDirectory m_directory;
  mutable Md5Digest m_digestChecksum{};
  mutable std::atomic<bool> m_bChecksumPending{false};
  mutable std::mutex m_mutexChecksum;  // readers computing a pending checksum
  bool m_bHasChecksum = false;
  bool m_bClean = false;
  bool m_bDamaged = false;
  bool m_bUnfinished = false;

  friend class CTamrel;
  friend class CTamrel::CDirectory;
};

}  // namespace Tamrel
