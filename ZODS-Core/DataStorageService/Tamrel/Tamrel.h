#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/DataBlockTypes.h"
#include "ZODS-Core/DataStorageService/Tamrel/OptionalLong.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelConstants.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"
#include "platform/Md5.h"
#include "platform/PlatformFile.h"

namespace Tamrel {

using ZENIT::PLATFORM::Md5Digest;

struct SBlockHeader;

// An open container file: its sessions with their directories, and whether the file checksum
// held. Opened for reading (the default) it never writes, never repairs and keeps no cursor that
// reads depend on, so several threads may read one container at once. Opened writable (tools and
// tests only) it appends sessions and blocks. Failures are CDSSException with the codes of
// TamrelConstants.h; damage that leaves blocks readable only marks the container corrupt.
class CTamrel {
public:
  class CSession;
  class COldSession;
  class CWriteSession;
  class CDirectory;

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

  enum class EAccess {
    ReadOnly,  // shared reading; nothing is ever written
    Writable   // tools and tests: may append sessions, rewrite blocks, create the file
  };

  // Opens the container for reading. A missing file fails with TAMREL_ERR_MISSING.
  CTamrel(const std::string& strPath, bool bMustExist);
  // Writable, a missing file that need not exist is created empty.
  CTamrel(const std::string& strPath, bool bMustExist, EAccess eAccess);
  // A new empty container (header and file checksum), replacing any file of that name.
  static std::unique_ptr<CTamrel> CreateNew(const std::string& strPath);
  // A writable container finishes its write session and writes its header back; failures are
  // logged, as a destructor cannot report them. Call Close() to see them.
  ~CTamrel();
  CTamrel(const CTamrel&) = delete;
  CTamrel& operator=(const CTamrel&) = delete;

  // The opening steps.
  void ReadFileHeader();
  bool ReadSessions();
  bool CheckChecksum();
  // Forgets the sessions and reads them again up to the file's current end; for a file that an
  // acquisition is still appending to. A write session is closed first.
  bool RereadSessions();

  // Reads n bytes at the position; true when all were read. The position advances by the bytes
  // read: it is the caller's cursor, the container keeps none.
  bool ReadData(uint32_t& nPosition, void* pBuffer, uint32_t n) const;

  // The first session in file order whose directory holds the ID; TAMREL_ERR_NOT_FOUND if none.
  const CSession& FindSession(uint32_t nUniqueID) const;
  SDataBlock ReadDataBlock(uint32_t nUniqueID) const;
  std::vector<uint32_t> FindUniqueIDs(const CSearchOptions& key) const;
  // None found: TAMREL_ERR_NOT_FOUND when it must exist, else 0. More than one:
  // TAMREL_ERR_NOT_UNIQUE.
  uint32_t FindUniqueID(const CSearchOptions& key, bool bMustExist) const;

  const std::string& GetPath() const noexcept { return m_strPath; }
  bool IsCorrupt() const noexcept { return m_bCorrupt; }
  bool IsReadOnly() const noexcept { return m_bReadOnly; }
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
  // Directory version of sessions started from now on (3.0 unless set; 2.1 writes the old form).
  void SetNewDirectoryVersion(const ZENIT::ZRL::GENERIC::CVersionNumber& version);
  // Closes the write session, writes a changed header and closes the file.
  void Close();

private:
  CTamrel(const std::string& strPath, bool bMustExist, EAccess eAccess, bool bCreate);
  void Open(bool bMustExist, bool bCreate);
  void SetFileSize(uint64_t nFileSize) noexcept;
  void AppendSession(std::unique_ptr<CSession> pSession);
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
  [[noreturn]] void Throw(uint32_t nCode, const std::string& strText, int32_t nLine) const;

  std::string m_strPath;
  EAccess m_eAccess;
  ZENIT::PLATFORM::CPlatformFile m_file;
  uint64_t m_nFileSize = 0;
  uint32_t m_nEndOfSessions = UNKNOWN_POSITION;
  uint32_t m_nNextUniqueID = FIRST_UNIQUE_ID;
  bool m_bReadOnly = false;
  bool m_bCorrupt = false;
  bool m_bChecksumGood = false;
  bool m_bHeaderDirty = false;
  std::vector<std::unique_ptr<CSession>> m_vecSessions;
  CWriteSession* m_pWriteSession = nullptr;  // one of m_vecSessions while a session is written
  ZENIT::ZRL::GENERIC::CVersionNumber m_newDirectoryVersion;
};

}  // namespace Tamrel
