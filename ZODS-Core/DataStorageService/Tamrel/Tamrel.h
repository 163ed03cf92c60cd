#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/ContainerLock.h"
#include "ZODS-Core/DataStorageService/Tamrel/DataBlockTypes.h"
#include "ZODS-Core/DataStorageService/Tamrel/OptionalLong.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelConstants.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZODS-Core/ZODSHelper/FileHelper.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"
#include "platform/Md5.h"
#include "platform/PlatformFile.h"

namespace Tamrel {

using ZENIT::PLATFORM::Md5Digest;

struct SBlockHeader;

// An open container file: its sessions with their directories, and whether the file checksum
// held. Opened for reading (the default) it never writes, never repairs and keeps no cursor that
// reads depend on, so several threads may read one container at once. Opened writable (tools and
// tests only) it appends sessions and blocks and repairs an interrupted last session. Failures
// are CDSSException with the codes of TamrelConstants.h; damage that leaves blocks readable only
// marks the container corrupt.
//
// The process shares containers through one list (GetTamrel / ReleaseTamrel): one object per
// path, counted users, cached for a while after the last one left, file handles of idle
// containers released and taken up again on the next read. Reads take the container's lock
// shared, changes take it alone; the handle is never closed while a read or write is running.
// References to sessions (GetSession, FindSession) hold until the sessions are read again.
class CTamrel {
public:
  class CSession;
  class COldSession;
  class CWriteSession;
  class CDirectory;
  class CSessionIndex;

  // A search key: a type and five option values, each part optional. Option flags as in a
  // directory entry: bit k says option k+1 is absent, bit 8+k that it is a wildcard.
  class CSearchOptions {
  public:
    // Matches every block that is not removed.
    CSearchOptions() noexcept = default;
    // Type given, options not given.
    static CSearchOptions ForType(int32_t nType) noexcept;
    // Type and all five options given.
    CSearchOptions(int32_t nType, const std::array<OptionalLong, OPTION_COUNT>& arrOptions) noexcept;

    OptionalLong GetOption(int nIndex) const noexcept;  // nIndex 0..4 for options 1..5
    void SetOption(int nIndex, const OptionalLong& value) noexcept;
    bool HasWildcard() const noexcept { return (m_nOptionFlags & ANY_OPTION_WILDCARD) != 0; }
    // Whether the (type, options) map of a directory can answer this key.
    bool IsExactKey() const noexcept { return m_bTypeGiven && m_bOptionsGiven && !HasWildcard(); }

    friend bool operator==(const CSearchOptions& a, const CSearchOptions& b) noexcept;
    friend bool operator<(const CSearchOptions& a, const CSearchOptions& b) noexcept;

    bool m_bTypeGiven = false;
    bool m_bOptionsGiven = false;
    bool m_bIncludeRemoved = false;
    int32_t m_nType = 0;
    uint32_t m_nOptionFlags = ALL_OPTIONS_ABSENT;
    std::array<int32_t, OPTION_COUNT> m_arrOptionValues{};
  };

  // One block as read: its header fields, the payload (inflated when it was stored deflated),
  // the stored checksum and whether it matched the bytes.
  struct SDataBlock {
    int32_t nType = DATABLOCK_NONE;
    uint32_t nUniqueID = 0;
    uint32_t nAttributes = 0;
    std::array<OptionalLong, OPTION_COUNT> arrOptions;
    ZENIT::ZRL::GENERIC::CBinary binData;
    ZENIT::ZRL::GENERIC::CBinary binRest;  // the split read's second part
    Md5Digest digestStored{};
    bool bChecksumOK = false;
    uint32_t nSpace = 0;  // stored length + slack length
  };

  // All summaries of one search key, as GetSummaryContainer hands them out: their count and, one
  // after the other, each summary's payload as a CBinary (length and bytes).
  struct CSummaryContainer {
    uint32_t m_nCount = 0;
    ZENIT::ZRL::GENERIC::CBinary m_binData;
    bool m_bCollected = false;  // from single blocks, so a new single block belongs to it
  };

  enum class EAccess {
    ReadOnly,  // shared reading; nothing is ever written
    Writable   // tools and tests: may append sessions, rewrite blocks, create the file
  };

  // Opens the container for reading. A missing file fails with TAMREL_ERR_MISSING.
  CTamrel(const std::string& strPath, bool bMustExist);
  // Writable, a missing file that need not exist is created empty, and an interrupted last
  // session is finished in place (IsRepaired()).
  CTamrel(const std::string& strPath, bool bMustExist, EAccess eAccess);
  // A new empty container (header and file checksum), replacing any file of that name.
  static std::unique_ptr<CTamrel> CreateNew(const std::string& strPath);
  // A writable container finishes its write session and writes its header back; failures are
  // logged, as a destructor cannot report them. Call Close() to see them.
  ~CTamrel();
  CTamrel(const CTamrel&) = delete;
  CTamrel& operator=(const CTamrel&) = delete;

  // ---- The process-wide container list

  // The container of the path (letter case does not matter), with one more user. A listed one
  // is handed out again unless it is unused and its file changed meanwhile; otherwise it is
  // opened. For reading it is opened read-only and nothing is written; a writable one repairs an
  // interrupted last session, and a container in use for reading cannot be had writable
  // (TAMREL_ERR_READ_ONLY). Opening failures propagate and leave the list as it was.
  static CTamrel* GetTamrel(const std::string& strPath, bool bMustExist,
                            EAccess eAccess = EAccess::ReadOnly);
  // One user less. The last one leaving destroys the container when asked, else it stays cached
  // until it has been unused for CACHE_IDLE_SECONDS; bCloseFile releases the file handle of a
  // container that stays. Never throws; problems go to the log.
  static void ReleaseTamrel(CTamrel* pTamrel, bool bDestroy, bool bCloseFile) noexcept;
  // Housekeeping, run after every hand-out and release: closes the handles of containers idle for
  // FILE_IDLE_SECONDS and destroys those unused for CACHE_IDLE_SECONDS.
  static void ClearOldest() noexcept;
  // Closes the handle of the open listed container used least recently (after housekeeping, if
  // that closed none).
  static void CloseOldestFile() noexcept;
  // At most every FLUSH_INTERVAL_SECONDS: asks the system to put the data of every container that
  // is writing on the disk.
  static void FlushFiles() noexcept;
  // When FlushFiles last went over the containers; none before the first time.
  static std::optional<int64_t> GetLastFlushTime() noexcept;
  // Containers whose file is open, in the list or not.
  static size_t GetOpenFileCount() noexcept;
  // Listed containers, used or cached.
  static size_t GetListedCount() noexcept;
  // Past this many open files the least recently used one is closed before another is opened
  // (OPEN_FILE_LIMIT unless set); returns the limit it replaced.
  static size_t SetOpenFileLimit(size_t nLimit) noexcept;

  uint32_t GetReferenceCount() const noexcept;
  int64_t GetLastAccessTime() const noexcept { return m_nLastAccess.load(); }
  bool IsFileOpen() const noexcept { return m_bFileOpen.load(); }
  // Whether opening repaired an interrupted session.
  bool IsRepaired() const noexcept { return m_bRepaired; }

  // Opens the file again if its handle was released. With bCheckChanged (before writing) a file
  // that changed since the container last knew it fails with TAMREL_ERR_CHANGED_ON_DISK.
  void EnsureOpen(bool bCheckChanged) const;
  // Finishes a write session, writes a changed header and releases the handle; the next read
  // opens it again. False when a read or write on another thread keeps the file busy.
  bool CloseFile();
  // Whether the file is no longer what the sessions in memory were read from (or last written
  // as): gone, or another size, modification time, read-only or hidden attribute. While the
  // handle is open, the read-only attribute alone changing is taken over quietly.
  bool WasChangedWithoutUs() const;

  // The summaries of a key of type DATABLOCK_OLD_LINESPECQUICK, DATABLOCK_OLD_SCANSPECQUICK or
  // DATABLOCK_ANALYSIS_DATA_SUMMARY (TAMREL_ERR_INVALID_SUMMARY_KEY otherwise) as one CBinary:
  // the "CArray" magic, the count, then the summaries. A collection block of the key answers at
  // once; otherwise the single blocks are collected, for the old types those matching the key,
  // else those of its type whose options 1, 2, 4 and 5 match and whose option 3 is present. The
  // answer is cached per key until RereadSessions; bBuiltByScan says it was just collected from
  // single blocks and found some.
  ZENIT::ZRL::GENERIC::CBinary GetSummaryContainer(const CSearchOptions& key, bool& bBuiltByScan);
  // The summaries GetSummaryContainer answers with, handed to fnEach one by one in the same
  // order; returns their count. No copy of them all is made, as the answer above makes one.
  // Without bKeep, on a reading container, summaries not cached yet go from the blocks straight
  // to fnEach and are not cached: a reader that keeps them decoded would otherwise hold a million
  // of them twice, or three times while decoding. fnEach runs under the container's locks and
  // must not call the container.
  uint32_t VisitSummaries(const CSearchOptions& key, bool bKeep,
                          const std::function<void(const ZENIT::ZRL::GENERIC::CBinary& binSummary)>& fnEach);

  // The key that finds the single summary blocks GetSummaryContainer collects for a summary key:
  // the old types match the key itself; for the others option 3 numbers the spectrum, so any
  // present value matches. Readers following a growing file list new summaries with it.
  static CSearchOptions SummaryBlocksKey(const CSearchOptions& key);

  // The opening steps.
  void ReadFileHeader();
  bool ReadSessions();
  bool CheckChecksum();
  // Brings the sessions up to the file's current end; for a file that an acquisition is still
  // appending to. A reading container whose file only grew keeps the sessions it read, scans on
  // in the session being written and reads the sessions added since: a reader following a writer
  // pays for what was added, not for the whole file at every poll. Anything else (a writable
  // container, a file that shrank, a kept session whose header or end changed, a session that
  // did not read clean, a file checksum that no longer matches the sessions) forgets the
  // sessions and the summaries gathered from them and reads them all again. A write session is
  // closed first. Returns what ReadSessions would return for the whole file.
  bool RereadSessions();

  // Reads n bytes at the position; true when all were read. The position advances by the bytes
  // read: it is the caller's cursor, the container keeps none.
  bool ReadData(uint32_t& nPosition, void* pBuffer, uint32_t n) const;

  // The first session in file order whose directory holds the ID; TAMREL_ERR_NOT_FOUND if none.
  const CSession& FindSession(uint32_t nUniqueID) const;
  SDataBlock ReadDataBlock(uint32_t nUniqueID) const;
  // The block FindUniqueID(key) names, read as by its ID; false when there is none. An exact
  // key is looked up once, where finding the ID and then reading it by ID looks it up twice more.
  bool ReadDataBlock(const CSearchOptions& key, SDataBlock& block) const;
  // Whether the block lies in a session read without its directory (one still being written);
  // false for an ID no session holds. One call under the lock: sessions may be re-read between calls.
  bool IsInUnfinishedSession(uint32_t nUniqueID) const;
  // The ID of the block that lies last, in file order, in the session holding the ID; 0 for an
  // ID no session holds. A reader of an unfinished session learns from it whether a writer went
  // on past a block.
  uint32_t GetLastIDOfSession(uint32_t nUniqueID) const;
  std::vector<uint32_t> FindUniqueIDs(const CSearchOptions& key) const;
  // Where a reader that lists the IDs of one key again and again got to: sessions before
  // nSession are finished and held nCount IDs, the last of them nLastID.
  struct SIDCursor {
    uint64_t nGeneration = 0;
    size_t nSession = 0;
    size_t nCount = 0;
    uint32_t nLastID = 0;
  };
  // FindUniqueIDs(key) for a reader that asks again as the file grows: the IDs of the sessions
  // from the cursor on, with the count and last of those before them; the cursor moves up to the
  // first session that may still grow (unfinished or being written), or the end. A cursor of
  // another read generation, or a new one, starts from the first session.
  struct SIDsFrom {
    size_t nBefore = 0;        // IDs in the sessions before those searched
    uint32_t nLastBefore = 0;  // the last of them, 0 when there is none
    std::vector<uint32_t> vecIDs;
  };
  SIDsFrom FindUniqueIDsFrom(const CSearchOptions& key, SIDCursor& cursor) const;
  // None found: TAMREL_ERR_NOT_FOUND when it must exist, else 0. More than one:
  // TAMREL_ERR_NOT_UNIQUE.
  uint32_t FindUniqueID(const CSearchOptions& key, bool bMustExist) const;

  // Read without the lock: what they say holds while no thread re-reads the sessions or writes.
  const std::string& GetPath() const noexcept { return m_strPath; }
  bool IsCorrupt() const noexcept { return m_bCorrupt; }
  bool IsReadOnly() const noexcept { return m_bReadOnly.load(); }
  bool IsChecksumGood() const noexcept { return m_bChecksumGood; }
  bool IsWritable() const noexcept { return m_eAccess == EAccess::Writable; }
  // Whether a session had to be rebuilt by scanning its blocks.
  bool HasDamagedSession() const noexcept;
  uint32_t PeekNextUniqueID() const noexcept { return m_nNextUniqueID; }
  uint32_t GetEndOfSessions() const noexcept { return m_nEndOfSessions; }
  uint64_t GetFileSize() const noexcept { return m_nFileSize; }
  size_t GetSessionCount() const noexcept { return m_vecSessions.size(); }
  const CSession& GetSession(size_t nIndex) const { return *m_vecSessions.at(nIndex); }
  // MD5 over the session checksums in session order: what the file's last 16 bytes must hold.
  Md5Digest ComputeFileChecksum() const;

  // Writing; every call needs a writable container that is neither read-only nor damaged
  // (TAMREL_ERR_READ_ONLY otherwise).
  // The open write session, started at the end of sessions with the tag if there is none.
  CWriteSession& GetWriteSession(uint32_t nTag = 0);
  // Appends a block with a new unique ID to the write session; the payload is deflated when
  // asked and kept deflated only if that is not larger.
  uint32_t AppendDataBlock(int32_t nType, uint32_t nAttributes,
                           const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                           const ZENIT::ZRL::GENERIC::CBinary& binData, uint32_t nSlack = 0,
                           bool bCompress = true);
  // Finishes the write session, then writes the session terminator and the file checksum.
  void CloseWriteSession();
  // Leaves the file as a writer that stopped in mid-session does: the session header keeps
  // length 0 and directory offset 0 and nothing follows the last block. The container is closed.
  void AbandonWriteSession();
  // Rewrites a block in place (stored plain) under a new or the same ID; the old block must
  // allow it and the new payload must fit into its payload and slack. Updates the directory,
  // the session checksum and the file checksum.
  void RewriteDataBlock(uint32_t nOldUniqueID, int32_t nType, uint32_t nNewUniqueID,
                        uint32_t nAttributes,
                        const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                        const ZENIT::ZRL::GENERIC::CBinary& binData);
  // Returns the header's counter and advances it; the header is written back with the next
  // directory, or on Close().
  uint32_t GetNextUniqueID();
  // Adds a block for good: into the smallest free block it fits (rewritten in place), else
  // deflated into the write session after checking the disk's free space
  // (TAMREL_ERR_DISK_FULL); a session of SESSION_BLOCK_LIMIT blocks is closed. Cached summary
  // answers that the block belongs to take it up. Returns its new unique ID.
  uint32_t AddDataBlockDirect(int32_t nType, uint32_t nAttributes,
                              const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                              const ZENIT::ZRL::GENERIC::CBinary& binData, uint32_t nSlack = 0);
  // Stores the text as a DATABLOCK_COMMENT block ("CString-ASCII" payload, no options).
  uint32_t AddComment(const std::string& strText);
  // Directory version of sessions started from now on (3.0 unless set; 2.1 writes the old form).
  void SetNewDirectoryVersion(const ZENIT::ZRL::GENERIC::CVersionNumber& version);
  // Closes the write session, writes a changed header and closes the file.
  void Close();

private:
  CTamrel(const std::string& strPath, bool bMustExist, EAccess eAccess, bool bCreate);
  void Open(bool bMustExist, bool bCreate);
  // Opens the handle (shared reading, or reading and writing for a writable container that the
  // file system lets us write) and counts it among the process' open files.
  void OpenHandle() const;
  void CloseHandle() const noexcept;
  void Touch() const noexcept;
  // Remembers the file's current status as the one the sessions in memory reflect.
  void RecordFileStatus(const char* pszWho) const;
  // Finishes what is being written: the write session, then a changed header.
  void FinishWriting();
  // Finishes an interrupted last session in place and notes the repair in a comment; false (and
  // no more writing) when that fails.
  bool RepairSession(std::unique_ptr<CSession> pDamaged);
  // The next unique ID lies above every ID the sessions hold, whatever the header said.
  void RaiseNextUniqueID(const CSession& extra);
  bool ReuseFreeBlock(uint32_t nUniqueID, int32_t nType, uint32_t nAttributes,
                      const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                      const ZENIT::ZRL::GENERIC::CBinary& binData, uint32_t nSlack);
  // The disk must hold the block's bytes, the write session's directory with it and a margin
  // (TAMREL_ERR_DISK_FULL with the bytes needed otherwise).
  void RequireFreeSpace(uint64_t nBlockBytes);
  // With pSink, summaries collected from single blocks go to it instead of into the answer.
  CSummaryContainer BuildSummaryContainer(const CSearchOptions& key, bool& bScanned,
                                          const std::function<void(const ZENIT::ZRL::GENERIC::CBinary&)>* pSink = nullptr) const;
  // Cached answers that collected single blocks and that a fresh build would give this block
  // take it up.
  void AddToSummaries(int32_t nType, uint32_t nAttributes,
                      const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                      const ZENIT::ZRL::GENERIC::CBinary& binData);
  void SetFileSize(uint64_t nFileSize) noexcept;
  // The file's size as it is now (a reader's file grows while a writer appends).
  void TakeFileSize();
  void AppendSession(std::unique_ptr<CSession> pSession);
  void ForgetFileDigest() const;
  // Reads sessions from the position on, appending them; the loop of ReadSessions.
  bool ReadSessionsFrom(uint64_t nPosition);
  // The incremental part of RereadSessions: false when the sessions must be read from the start.
  bool ReadOnward(uint64_t nOldFileSize, bool& bResult);
  void RequireWritable() const;
  size_t ReadAtRaw(uint64_t nPosition, void* pBuffer, size_t n) const;
  void WriteAt(uint64_t nPosition, const void* pData, size_t n, uint32_t nErrorCode);
  // Writes header (its stored length set from the payload), payload, checksum and slack spaces;
  // returns the block checksum.
  Md5Digest WriteBlockAt(uint64_t nPosition, SBlockHeader& header,
                         const ZENIT::ZRL::GENERIC::CBinary& binStored);
  void WriteFileHeader();
  void WriteChecksum();
  CSession& FindSessionForChange(uint32_t nUniqueID);
  // The first session in file order whose directory holds the ID, or the exact key's entry;
  // nullptr when none does. Under m_lock.
  const CSession* SessionHolding(uint32_t nUniqueID) const;
  const CSession* SessionHolding(const CSearchOptions& exactKey) const;
  [[noreturn]] void Throw(uint32_t nCode, const std::string& strText, int32_t nLine) const;

  std::string m_strPath;
  EAccess m_eAccess;
  // Sessions, write session, sizes, counter and flags below: read under m_lock shared, changed
  // under it alone.
  mutable CContainerLock m_lock;
  // The handle is opened and closed only under the list lock, and closed only while m_lock is
  // held alone; a reader that saw m_bFileOpen may use it until it leaves the lock.
  mutable ZENIT::PLATFORM::CPlatformFile m_file;
  mutable std::atomic<bool> m_bFileOpen{false};
  mutable std::atomic<int64_t> m_nLastAccess{0};
  // Under the list lock.
  uint32_t m_nReferenceCount = 0;
  mutable ZENIT::ZRL::GENERIC::FileStatus m_lastStatus;
  uint64_t m_nFileSize = 0;
  uint32_t m_nEndOfSessions = UNKNOWN_POSITION;
  uint32_t m_nNextUniqueID = FIRST_UNIQUE_ID;
  mutable std::atomic<bool> m_bReadOnly{false};
  bool m_bCorrupt = false;
  bool m_bChecksumGood = false;
  bool m_bHeaderDirty = false;
  bool m_bRepaired = false;
  std::vector<std::unique_ptr<CSession>> m_vecSessions;
  // The first m_nSoundSessions sessions read clean, each followed by its terminator, up to
  // m_nSoundEnd: what a reading container may keep when the file grows.
  size_t m_nSoundSessions = 0;
  uint64_t m_nSoundEnd = FILE_HEADER_SIZE;
  size_t m_nDamagedSessions = 0;  // so that every write need not ask each session
  // Blocks of type DATABLOCK_FREE in the sessions read (the write session's not counted): while
  // there are none, a block to be added looks for free room in the write session only.
  size_t m_nFreeInReadSessions = 0;
  uint64_t m_nReadGeneration = 0;
  // The file checksum's digest over the checksums of the first m_nSessionsDigested sessions, all
  // finished (none being written or read unfinished): a writer closing its ten thousandth session
  // hashed the ten thousand before it again. Forgotten whenever a session's checksum may have
  // changed in place or the sessions were read again.
  mutable std::mutex m_mutexFileDigest;
  mutable std::unique_ptr<ZENIT::PLATFORM::CMd5> m_pFileDigest;
  mutable size_t m_nSessionsDigested = 0;
  mutable const CSession* m_pLastDigested = nullptr;
  CWriteSession* m_pWriteSession = nullptr;  // one of m_vecSessions while a session is written
  std::unique_ptr<CSessionIndex> m_pSessionIndex;  // of the sessions read from the file
  std::atomic<bool> m_bWriting{false};       // m_pWriteSession is set; for FlushFiles
  ZENIT::ZRL::GENERIC::CVersionNumber m_newDirectoryVersion;
  std::mutex m_mutexSummaries;  // taken inside m_lock
  std::map<CSearchOptions, CSummaryContainer> m_mapSummaries;
};

}  // namespace Tamrel
