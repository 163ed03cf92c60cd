/*
 * Opens a container file and serves block reads, searches and appends across its sessions. The
 * file holds a file header, then sessions each followed by a zero terminator word, then an MD5
 * over the sessions' checksums. Reads hold m_lock shared and changes hold it exclusively. Lookups
 * by ID or exact key ask the session index first and fall back to every session's directory.
 * Blocks are written through one write session at a time, placed at the end of the sessions;
 * closing it replaces it with a session read back from disk, then writes the terminator, the file
 * checksum and, when IDs were handed out, the file header. RereadSessions follows a file that
 * another writer appends to: it keeps the sessions already read while the file only grew, and
 * reads again from the start otherwise.
 */
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>

#include "platform/StdCompat.h"
#include "ZODS-Core/DataStorageService/Tamrel/ContainerList.h"
#include "ZODS-Core/DataStorageService/Tamrel/OldSession.h"
#include "ZODS-Core/DataStorageService/Tamrel/SessionIndex.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelDiagnostics.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"
#include "ZODS-Core/DataStorageService/Tamrel/WriteSession.h"
#include "ZRL/ZRLGeneric/DSSException.h"
#include "ZRL/ZRLGeneric/MFCException.h"
#include "platform/FileSystem.h"
#include "platform/PlatformFileException.h"

namespace Tamrel {

using ZENIT::PLATFORM::CMd5;
using ZENIT::PLATFORM::CPlatformFile;
using ZENIT::PLATFORM::CPlatformFileException;
using ZENIT::ZRL::GENERIC::CBinary;
using ZENIT::ZRL::GENERIC::CDSSException;
using ZENIT::ZRL::GENERIC::CMFCException;
using ZENIT::ZRL::GENERIC::CVersionNumber;

// ---- CSearchOptions

CTamrel::CSearchOptions CTamrel::CSearchOptions::ForType(int32_t nType) noexcept {
  CSearchOptions key;
  key.m_bTypeGiven = true;
  key.m_nType = nType;
  return key;
}

CTamrel::CSearchOptions::CSearchOptions(int32_t nType,
                                        const std::array<OptionalLong, OPTION_COUNT>& arrOptions) noexcept
    : m_bTypeGiven(true), m_bOptionsGiven(true), m_nType(nType) {
  // Each option's absent or wildcard state lands in its own flag bits through SetOption.
  for (int k = 0; k < OPTION_COUNT; ++k) SetOption(k, arrOptions[k]);
}

OptionalLong CTamrel::CSearchOptions::GetOption(int nIndex) const noexcept {
  // Absent takes precedence; otherwise the wildcard bit and the stored value make up the option.
  if (m_nOptionFlags & (OPTION_ABSENT_BIT << nIndex)) return OptionalLong::Absent();
  return OptionalLong(false, (m_nOptionFlags & (OPTION_WILDCARD_BIT << nIndex)) != 0,
                      m_arrOptionValues[nIndex]);
}

void CTamrel::CSearchOptions::SetOption(int nIndex, const OptionalLong& value) noexcept {
  // Both bits are cleared first, so a slot set before loses its old state.
  m_nOptionFlags &= ~((OPTION_ABSENT_BIT | OPTION_WILDCARD_BIT) << nIndex);
  if (value.m_bAbsent) m_nOptionFlags |= OPTION_ABSENT_BIT << nIndex;
  else if (value.m_bWildcard) m_nOptionFlags |= OPTION_WILDCARD_BIT << nIndex;
  // An absent option stores 0, so that two keys with the same absent option compare equal through
  // Tie whatever value was passed in.
  m_arrOptionValues[nIndex] = value.m_bAbsent ? 0 : value.m_nValue;
}

namespace {

// Every field is compared in this order, lexicographically. operator< therefore gives a total
// order consistent with operator==, with no meaning beyond that.
auto Tie(const CTamrel::CSearchOptions& key) {
  return std::tie(key.m_bTypeGiven, key.m_bOptionsGiven, key.m_bIncludeRemoved, key.m_nType,
                  key.m_nOptionFlags, key.m_arrOptionValues);
}

uint32_t Clamp32(uint64_t nValue) noexcept {
  // A position past 32 bits, such as 2^32 + 5, is reported as the largest 32-bit value.
  return static_cast<uint32_t>(std::min<uint64_t>(nValue, std::numeric_limits<uint32_t>::max()));
}

size_t CountFreeBlocks(const std::vector<CTamrel::CDirectory::DirEntry>& vecEntries, size_t nFrom = 0) {
  // Only entries from nFrom on are counted, so nFrom must not exceed the entry count.
  return static_cast<size_t>(std::count_if(vecEntries.begin() + static_cast<ptrdiff_t>(nFrom), vecEntries.end(),
                                           [](const auto& entry) { return entry.m_nType == DATABLOCK_FREE; }));
}

}  // namespace

bool operator==(const CTamrel::CSearchOptions& a, const CTamrel::CSearchOptions& b) noexcept {
  return Tie(a) == Tie(b);
}

bool operator<(const CTamrel::CSearchOptions& a, const CTamrel::CSearchOptions& b) noexcept {
  return Tie(a) < Tie(b);
}

// ---- Opening

CTamrel::CTamrel(const std::string& strPath, bool bMustExist)
    : CTamrel(strPath, bMustExist, EAccess::ReadOnly, false) {}

CTamrel::CTamrel(const std::string& strPath, bool bMustExist, EAccess eAccess)
    : CTamrel(strPath, bMustExist, eAccess, false) {}

CTamrel::CTamrel(const std::string& strPath, bool bMustExist, EAccess eAccess, bool bCreate)
    : m_strPath(strPath), m_eAccess(eAccess), m_pSessionIndex(std::make_unique<CSessionIndex>()),
      m_newDirectoryVersion(DIRECTORY_V30_MAJOR, DIRECTORY_V30_MINOR) {
  // The index exists before Open, because AppendSession uses it while the sessions are read. A
  // constructor that throws runs no destructor, so Open closes the handle itself on failure.
  Open(bMustExist, bCreate);
}

std::unique_ptr<CTamrel> CTamrel::CreateNew(const std::string& strPath) {
  // With bCreate set, Open writes a new file header and checksum at the path even when a file is
  // there.
  return std::unique_ptr<CTamrel>(new CTamrel(strPath, false, EAccess::Writable, true));
}

CTamrel::~CTamrel() {
  // Close can throw, for example when a flush fails. The error is logged instead, because an
  // exception must not leave a destructor, and the handle is then closed regardless.
  try {
    Close();
  } catch (const std::exception& e) {
    LogProblem("CTamrel::~CTamrel: " + m_strPath + ": " + e.what());
  }
  CloseHandle();
}

void CTamrel::Throw(uint32_t nCode, const std::string& strText, int32_t nLine) const {
  ThrowDSS(nCode, strText, m_strPath, nLine);
}

void CTamrel::Open(bool bMustExist, bool bCreate) {
  // A drive root or a directory is refused before anything is read or created.
  if (ZENIT::PLATFORM::IsDriveRoot(m_strPath)) Throw(TAMREL_ERR_NOT_A_FILE, m_strPath, __LINE__);
  const auto info = ZENIT::PLATFORM::GetFileInfo(m_strPath);
  if (info && info->bIsDirectory) Throw(TAMREL_ERR_NOT_A_FILE, m_strPath, __LINE__);
  if (!info || bCreate) {
    // Only a writable opening may bring a file into being.
    if (!bCreate && (bMustExist || m_eAccess == EAccess::ReadOnly))
      Throw(TAMREL_ERR_MISSING, m_strPath + " should exist!", __LINE__);
    try {
      CPlatformFile file(m_strPath, CPlatformFile::EMode::Create);
      uint8_t arrNew[FILE_HEADER_SIZE + CHECKSUM_SIZE];
      SFileHeader::New(FIRST_UNIQUE_ID).EncodeTo(arrNew);
      // A new file has no sessions, so its checksum is the MD5 of zero bytes, the checksum over no
      // session checksums.
      const Md5Digest digestEmpty = CMd5::Digest(arrNew, 0);
      std::memcpy(arrNew + FILE_HEADER_SIZE, digestEmpty.data(), CHECKSUM_SIZE);
      file.Write(arrNew, sizeof arrNew);
      file.Flush();
    } catch (const CPlatformFileException& e) {
      throw CMFCException(&e, false, TAMREL_SOURCE_UNIT, __LINE__);
    }
  }
  // Taken before the sessions are read, so that a change made meanwhile shows later.
  RecordFileStatus("CTamrel::CTamrel");
  OpenHandle();
  try {
    TakeFileSize();
    ReadFileHeader();
    // Sessions that cannot be read, or a checksum mismatch, mark the container corrupt instead of
    // throwing; RequireWritable then refuses every write. When the sessions fail, the checksum is
    // not checked at all.
    const bool bSessionsRead = ReadSessions();
    if (bSessionsRead) m_bChecksumGood = CheckChecksum();
    if (!bSessionsRead || !m_bChecksumGood) m_bCorrupt = true;
  } catch (...) {
    // The handle is closed on any exception and the exception goes on to the caller.
    CloseHandle();
    throw;
  }
}

void CTamrel::SetFileSize(uint64_t nFileSize) noexcept {
  m_nFileSize = nFileSize;
  // Positions are 32-bit: a file whose checksum lies beyond them has no usable end of sessions.
  const bool bKnown = nFileSize >= MIN_SIZED_FILE && nFileSize - CHECKSUM_SIZE < UNKNOWN_POSITION;
  m_nEndOfSessions = bKnown ? static_cast<uint32_t>(nFileSize - CHECKSUM_SIZE) : UNKNOWN_POSITION;
}

void CTamrel::ReadFileHeader() {
  const CExclusiveUse use(m_lock);
  uint8_t arrHeader[FILE_HEADER_SIZE];
  uint32_t nPosition = 0;
  // A short read and an invalid header both throw TAMREL_ERR_FILE_HEADER.
  if (!ReadData(nPosition, arrHeader, FILE_HEADER_SIZE)) Throw(TAMREL_ERR_FILE_HEADER, "", __LINE__);
  SFileHeader header;
  header.DecodeFrom(arrHeader);
  if (!header.IsValid()) Throw(TAMREL_ERR_FILE_HEADER, "", __LINE__);
  m_nNextUniqueID = header.nNextUniqueID;
}

void CTamrel::AppendSession(std::unique_ptr<CSession> pSession) {
  // The write session is neither indexed nor counted for free blocks; it is read back and appended
  // as a finished session when it is closed.
  if (pSession.get() != m_pWriteSession) {
    m_pSessionIndex->Add(*pSession);
    m_nFreeInReadSessions += CountFreeBlocks(pSession->GetDirectory().GetEntries());
  }
  if (pSession->IsDamaged()) ++m_nDamagedSessions;
  m_vecSessions.push_back(std::move(pSession));
}

const CTamrel::CSession* CTamrel::SessionHolding(uint32_t nUniqueID) const {
  uint32_t nPosition = 0;
  uint32_t nSpace = 0;
  const CSession* pNamed = m_pSessionIndex->Find(nUniqueID);
  // What the index names is used only after that session's directory confirms it, since names can
  // be stale and digests shared.
  if (pNamed != nullptr && pNamed->GetDirectory().Locate(nUniqueID, nPosition, nSpace)) return pNamed;
  // With every session indexed, an ID the index lacks is nowhere.
  if (pNamed == nullptr && m_pSessionIndex->IsActive() && m_pWriteSession == nullptr) return nullptr;
  for (const auto& pSession : m_vecSessions) {
    // The scan returns the first session in file order, the same session the index names.
    if (pSession->GetDirectory().Locate(nUniqueID, nPosition, nSpace)) return pSession.get();
  }
  return nullptr;
}

const CTamrel::CSession* CTamrel::SessionHolding(const CSearchOptions& exactKey) const {
  const CSession* pNamed = m_pSessionIndex->Find(exactKey);
  if (pNamed != nullptr && pNamed->GetDirectory().FindExact(exactKey) != nullptr) return pNamed;
  // The same reasoning as for IDs applies to exact keys.
  if (pNamed == nullptr && m_pSessionIndex->IsActive() && m_pWriteSession == nullptr) return nullptr;
  for (const auto& pSession : m_vecSessions) {
    if (pSession->GetDirectory().FindExact(exactKey) != nullptr) return pSession.get();
  }
  return nullptr;
}

bool CTamrel::ReadSessions() {
  const CExclusiveUse use(m_lock);
  // A new generation makes FindUniqueIDsFrom reset every cursor handed out before.
  ++m_nReadGeneration;
  ForgetFileDigest();
  m_nSoundSessions = 0;
  // No session is sound yet: the sound prefix ends right after the file header.
  m_nSoundEnd = FILE_HEADER_SIZE;
  return ReadSessionsFrom(FILE_HEADER_SIZE);
}

bool CTamrel::ReadSessionsFrom(uint64_t nPosition) {
  bool bResult = true;
  // A damaged session is repaired only when it is the last one and everything before it is
  // sound: repairing writes behind its blocks, and the new file checksum vouches for all.
  bool bOthersClean = true;
  bool bDamagedIsLast = false;
  std::unique_ptr<CSession> pDamaged;
  try {
    // 64-bit positions: a damaged length can neither wrap around nor hold the loop in place.
    while (nPosition < m_nEndOfSessions) {
      // bDamagedIsLast is cleared at each new session, so it stays true only if the damaged
      // session was the last one read.
      bDamagedIsLast = false;
      // The session is read from its header at the position; its length gives where its terminator
      // lies.
      auto pSession = std::make_unique<COldSession>(*this, static_cast<uint32_t>(nPosition));
      // A length of 0 would keep the loop at the same position, so reading stops.
      if (pSession->GetLength() == 0) {
        LogProblem("CTamrel::ReadSessions(): Session has length 0!");
        bResult = bOthersClean = false;
        break;
      }
      if (!pSession->IsClean()) bResult = bOthersClean = false;
      const uint64_t nTerminatorAt = nPosition + pSession->GetLength();
      const bool bDamaged = pSession->IsDamaged();
      if (bDamaged) {
        // A second damaged session stops the reading. It is discarded, and the first one is
        // appended below without a repair.
        if (pDamaged) {
          LogProblem("tamrel in " + m_strPath + " contains more than one damaged sessions!");
          bResult = bOthersClean = false;
          break;
        }
        // The damaged session is held back instead of appended, so that it can still be repaired
        // if nothing follows it.
        pDamaged = std::move(pSession);
        bDamagedIsLast = true;
      } else {
        AppendSession(std::move(pSession));
      }
      // The word starts nonzero, so bytes that were not read never pass as a terminator.
      uint8_t arrWord[SESSION_TERMINATOR_SIZE] = {1, 0, 0, 0};
      const bool bRead = ReadAtRaw(nTerminatorAt, arrWord, sizeof arrWord) == sizeof arrWord;
      if (!bRead || std::any_of(std::begin(arrWord), std::end(arrWord), [](uint8_t b) { return b != 0; })) {
        LogProblem("CTamrel::ReadSessions(): Pointer to next session @ " + Dec(Clamp32(nTerminatorAt)) +
                   "is not 0!");
        bResult = false;
        // A bad terminator after a damaged session still allows a repair, since the damage may
        // explain it.
        if (!bDamaged) bOthersClean = false;
      }
      nPosition = nTerminatorAt + SESSION_TERMINATOR_SIZE;
      // The sound prefix, where ReadOnward later resumes, stops moving at the first problem: once
      // bResult is false it is never advanced again.
      if (bResult && !bDamaged) {
        m_nSoundSessions = m_vecSessions.size();
        m_nSoundEnd = nPosition;
      }
    }
  } catch (const CDSSException&) {
    // Only CDSSException ends the reading with the sessions read so far; any other exception
    // reaches the caller.
    bResult = bOthersClean = false;
  }
  if (!pDamaged) return bResult;
  // A reading container never repairs: the damaged session is kept, last, with the blocks its
  // scan found.
  if (!IsWritable() || m_bReadOnly || m_bCorrupt || !bOthersClean || !bDamagedIsLast) {
    AppendSession(std::move(pDamaged));
    return bResult;
  }
  // RepairSession takes the damaged session over, and its result becomes the result of the
  // reading.
  return RepairSession(std::move(pDamaged));
}

Md5Digest CTamrel::ComputeFileChecksum() const {
  const CSharedUse use(m_lock);
  // Readers may compute the checksum concurrently under the shared lock, so the cached prefix
  // state is guarded by its own mutex.
  const std::lock_guard guard(m_mutexFileDigest);
  size_t nDigested = m_nSessionsDigested;
  // The prefix starts over when there is none yet, when sessions have been dropped below it, or
  // when the last session hashed is no longer at its place. For example, 5 sessions were digested
  // and a reading from the start now found 3.
  if (!m_pFileDigest || nDigested > m_vecSessions.size() ||
      (nDigested > 0 && m_vecSessions[nDigested - 1].get() != m_pLastDigested)) {
    m_pFileDigest = std::make_unique<CMd5>();
    nDigested = 0;
  }
  // Finished sessions join the prefix; the checksums of the rest (a session being written or
  // scanned unfinished) may still change and are hashed after it for this answer only.
  for (; nDigested < m_vecSessions.size(); ++nDigested) {
    const CSession& session = *m_vecSessions[nDigested];
    // The prefix stops at the first session that may still change. Any finished session after it
    // is hashed in vecRest along with the rest.
    if (session.IsUnfinished() || &session == m_pWriteSession) break;
    m_pFileDigest->Update(session.GetChecksum().data(), CHECKSUM_SIZE);
    m_pLastDigested = &session;
  }
  m_nSessionsDigested = nDigested;
  std::vector<uint8_t> vecRest;
  for (size_t i = nDigested; i < m_vecSessions.size(); ++i) {
    const Md5Digest& digest = m_vecSessions[i]->GetChecksum();
    vecRest.insert(vecRest.end(), digest.begin(), digest.end());
  }
  // Only the prefix state is kept in m_pFileDigest; the rest is hashed on top of it for this
  // answer alone.
  return m_pFileDigest->DigestWith(vecRest.data(), vecRest.size());
}

// Needed whenever a session already in the prefix changes its checksum, or when the sessions are
// read again.
void CTamrel::ForgetFileDigest() const {
  const std::lock_guard guard(m_mutexFileDigest);
  m_pFileDigest.reset();
  m_nSessionsDigested = 0;
  m_pLastDigested = nullptr;
}

bool CTamrel::CheckChecksum() {
  const CSharedUse use(m_lock);
  // A file without a known end of sessions has no place where its checksum can be read, so the
  // check fails.
  if (m_nEndOfSessions == UNKNOWN_POSITION) return false;
  Md5Digest digestOnDisk;
  uint32_t nPosition = m_nEndOfSessions;
  // The stored checksum is the 16 bytes right after the sessions.
  if (!ReadData(nPosition, digestOnDisk.data(), CHECKSUM_SIZE)) return false;
  const Md5Digest digestCalculated = ComputeFileChecksum();
  if (digestCalculated != digestOnDisk) {
    LogProblem("CTamrel::CheckChecksum(): Checksum mismatch! " + std::string("  Calculated: ") +
               DigestBytes(digestCalculated) + " " + "  On disk:    " + DigestBytes(digestOnDisk));
    return false;
  }
  return true;
}

bool CTamrel::RereadSessions() {
  const CExclusiveUse use(m_lock);
  // An open write session is finished and written out before the file is read again.
  if (m_pWriteSession) CloseWriteSession();
  RecordFileStatus("CTamrel::RereadSessions");
  EnsureOpen(false);
  // The size before is kept so that ReadOnward can tell a file that grew from one that shrank.
  const uint64_t nOldFileSize = m_nFileSize;
  TakeFileSize();
  bool bResult = false;
  bool bKept = false;
  try {
    bKept = ReadOnward(nOldFileSize, bResult);
  } catch (const std::exception& e) {
    // Whatever went wrong is met again, and reported as it always was, reading from the start.
    LogProblem(std::string("CTamrel::RereadSessions: ") + e.what());
  }
  // The kept sessions stand; the summaries are dropped only if the file changed size.
  if (bKept) {
    if (m_nFileSize != nOldFileSize) {
      const std::lock_guard guard(m_mutexSummaries);
      m_mapSummaries.clear();
    }
    return bResult;
  }
  // The index holds pointers into m_vecSessions, so it is cleared together with the sessions and
  // the counts derived from them.
  m_vecSessions.clear();
  ForgetFileDigest();
  m_nDamagedSessions = 0;
  m_nFreeInReadSessions = 0;
  m_pSessionIndex->Clear();
  {
    // The summaries gathered from the sessions read before; the next reader of them (a reader
    // opened later in this process shares this container) gathers them again from what is on
    // disk now.
    const std::lock_guard guard(m_mutexSummaries);
    m_mapSummaries.clear();
  }
  // The size is taken again just before reading from the start, so that the reading sees the file
  // as it is now.
  TakeFileSize();
  return ReadSessions();
}

bool CTamrel::ReadOnward(uint64_t nOldFileSize, bool& bResult) {
  // A writable container writes itself and is re-read whole; a file that shrank was rewritten.
  if (IsWritable() || m_nReadGeneration == 0 || m_nFileSize < nOldFileSize || m_nEndOfSessions == UNKNOWN_POSITION)
    return false;
  const size_t nSound = m_nSoundSessions;
  // Kept: the sessions read clean, and after them at most the session a writer was writing,
  // scanned whole so far.
  COldSession* pTail = nullptr;
  // Only one layout can be continued: the sound sessions, then at most one tail session that is a
  // damaged, unfinished COldSession.
  if (m_vecSessions.size() == nSound + 1) {
    pTail = dynamic_cast<COldSession*>(m_vecSessions.back().get());
    if (pTail == nullptr || !pTail->IsUnfinished() || !pTail->IsDamaged()) return false;
  } else if (m_vecSessions.size() != nSound) {
    return false;
  }
  const auto ReadHeader = [this](uint64_t nAt, SSessionHeader& header) {
    uint8_t arrHeader[SESSION_HEADER_SIZE];
    if (ReadAtRaw(nAt, arrHeader, SESSION_HEADER_SIZE) < SESSION_HEADER_SIZE) return false;
    header.DecodeFrom(arrHeader);
    return header.nMagic == SESSION_MAGIC;
  };
  if (nSound > 0) {
    // The file is appended to, never rewritten: the last kept session still has its header, its
    // directory block and its terminator where they were. A file written anew differs there.
    const CSession& last = *m_vecSessions[nSound - 1];
    SSessionHeader header;
    if (!ReadHeader(last.GetPosition(), header) || header.nLength != last.GetLength() ||
        header.nDirectoryOffset != last.GetDirectoryOffset() || header.nTag != last.GetTag())
      return false;
    const CDirectory& directory = last.GetDirectory();
    uint8_t arrBlock[BLOCK_HEADER_SIZE];
    SBlockHeader block;
    if (directory.HasOwnBlock()) {
      if (ReadAtRaw(directory.GetPosition(), arrBlock, BLOCK_HEADER_SIZE) < BLOCK_HEADER_SIZE) return false;
      block.DecodeFrom(arrBlock);
      if (!block.HasBlockMagic() || block.nUniqueID != directory.GetOwnID()) return false;
    }
    uint8_t arrWord[SESSION_TERMINATOR_SIZE] = {1, 0, 0, 0};
    // m_nSoundEnd lies just past the last sound session's terminator, so the terminator starts 4
    // bytes before it.
    if (ReadAtRaw(m_nSoundEnd - SESSION_TERMINATOR_SIZE, arrWord, sizeof arrWord) != sizeof arrWord ||
        std::any_of(std::begin(arrWord), std::end(arrWord), [](uint8_t b) { return b != 0; }))
      return false;
  }
  if (pTail != nullptr) {
    SSessionHeader header;
    if (!ReadHeader(pTail->GetPosition(), header) || header.nTag != pTail->GetTag()) return false;
    // A header with length and directory offset still 0 belongs to a session that is still being
    // written.
    if (header.nLength == 0 && header.nDirectoryOffset == 0) {
      // Still being written: scanned on from where the last scan stopped. As a reading from the
      // start would, the result says the sessions do not end as a finished file's do.
      const size_t nEntries = pTail->GetDirectory().GetEntryCount();
      // The tail is scanned on from where it stopped, and only the entries past nEntries are given
      // to the index and to the free-block count.
      if (!pTail->ContinueScan()) return false;
      m_pSessionIndex->Grown(*pTail, nEntries);
      m_nFreeInReadSessions += CountFreeBlocks(pTail->GetDirectory().GetEntries(), nEntries);
      bResult = false;
      return true;
    }
    // Its writer finished it: it is read again, with its directory, at its place.
    m_pSessionIndex->RemoveLast(*pTail);
    --m_nDamagedSessions;
    m_nFreeInReadSessions -= CountFreeBlocks(pTail->GetDirectory().GetEntries());
    m_vecSessions.pop_back();
  }
  // Reading resumes at the first byte after the sound sessions.
  bResult = ReadSessionsFrom(m_nSoundEnd);
  // The check applies only when every session read is sound and the sessions end where the file's
  // checksum begins.
  if (bResult && m_vecSessions.size() == m_nSoundSessions && m_nSoundEnd == m_nEndOfSessions) {
    // A file that ends as a finished one does has its checksum over the sessions last: a block
    // rewritten in place in a kept session (a writer rewrites the analysis record when it stops)
    // changed that session's checksum and so this one.
    Md5Digest digestOnDisk;
    if (ReadAtRaw(m_nEndOfSessions, digestOnDisk.data(), CHECKSUM_SIZE) == CHECKSUM_SIZE &&
        digestOnDisk != ComputeFileChecksum()) {
      // Unless a writer has begun the next session there meanwhile, over the checksum.
      SSessionHeader header;
      // A valid session header where the checksum should be means a writer has appended, so the
      // sessions are kept. Otherwise the mismatch makes the caller read from the start.
      if (!ReadHeader(m_nEndOfSessions, header)) return false;
    }
  }
  return true;
}

void CTamrel::TakeFileSize() {
  try {
    // A platform error is rethrown as a CMFCException, as everywhere else in this file.
    SetFileSize(m_file.GetLength());
  } catch (const CPlatformFileException& e) {
    throw CMFCException(&e, false, TAMREL_SOURCE_UNIT, __LINE__);
  }
}

bool CTamrel::HasDamagedSession() const noexcept {
  const CSharedUse use(m_lock);
  return m_nDamagedSessions != 0;
}

// ---- Reading

size_t CTamrel::ReadAtRaw(uint64_t nPosition, void* pBuffer, size_t n) const {
  // The caller holds m_lock, so a handle that is open stays open until the read is done.
  EnsureOpen(false);
  Touch();
  try {
    return m_file.ReadAt(nPosition, pBuffer, n);
  } catch (const CPlatformFileException& e) {
    throw CMFCException(&e, false, TAMREL_SOURCE_UNIT, __LINE__);
  }
}

bool CTamrel::ReadData(uint32_t& nPosition, void* pBuffer, uint32_t n) const {
  const CSharedUse use(m_lock);
  // A read near the end of the file may return fewer bytes than asked for; the caller learns this
  // from the result.
  const size_t nRead = ReadAtRaw(nPosition, pBuffer, n);
  // Position 100 with n of 16 and 10 bytes read leaves the position at 110 and returns false.
  nPosition = Clamp32(uint64_t{nPosition} + nRead);
  return nRead == n;
}

const CTamrel::CSession& CTamrel::FindSession(uint32_t nUniqueID) const {
  const CSharedUse use(m_lock);
  uint32_t nPosition = 0;
  uint32_t nSpace = 0;
  // FindID checks the block's header on disk too.
  if (const CSession* pSession = SessionHolding(nUniqueID); pSession && pSession->FindID(nUniqueID, nPosition, nSpace))
    return *pSession;
  // Throw does not return, so no value follows it.
  Throw(TAMREL_ERR_NOT_FOUND, "unique ID " + Dec(nUniqueID), __LINE__);
}

CTamrel::CSession& CTamrel::FindSessionForChange(uint32_t nUniqueID) {
  // The sessions are owned as non-const objects in m_vecSessions, so the reference obtained by
  // this cast can be changed.
  return const_cast<CSession&>(FindSession(nUniqueID));
}

CTamrel::SDataBlock CTamrel::ReadDataBlock(uint32_t nUniqueID) const {
  const CSharedUse use(m_lock);
  SDataBlock block;
  if (const CSession* pSession = SessionHolding(nUniqueID); pSession && pSession->ReadDataBlockByID(nUniqueID, block))
    return block;
  Throw(TAMREL_ERR_NOT_FOUND, "unique ID " + Dec(nUniqueID), __LINE__);
}

bool CTamrel::ReadDataBlock(const CSearchOptions& key, SDataBlock& block) const {
  if (!key.IsExactKey()) {
    // A key that is not exact goes through FindUniqueID, which throws TAMREL_ERR_NOT_UNIQUE when
    // several blocks match and returns 0 when none does.
    const uint32_t nUniqueID = FindUniqueID(key, false);
    if (nUniqueID == 0) return false;
    block = ReadDataBlock(nUniqueID);
    return true;
  }
  const CSharedUse use(m_lock);
  const CSession* pSession = SessionHolding(key);
  return pSession != nullptr && pSession->ReadDataBlockByKey(key, block);
}

bool CTamrel::IsInUnfinishedSession(uint32_t nUniqueID) const {
  const CSharedUse use(m_lock);
  uint32_t nPosition = 0;
  uint32_t nSpace = 0;
  const CSession* pSession = SessionHolding(nUniqueID);
  // True only when the block is both found and in a session that has no directory block.
  return pSession != nullptr && pSession->FindID(nUniqueID, nPosition, nSpace) && pSession->IsUnfinished();
}

uint32_t CTamrel::GetLastIDOfSession(uint32_t nUniqueID) const {
  const CSharedUse use(m_lock);
  uint32_t nPosition = 0;
  uint32_t nSpace = 0;
  if (const CSession* pSession = SessionHolding(nUniqueID); pSession && pSession->FindID(nUniqueID, nPosition, nSpace)) {
    // By position, not entry order: a block rewritten in place keeps its entry where it was.
    const CDirectory::DirEntry* pLast = pSession->GetDirectory().GetLastInFile();
    return pLast == nullptr ? 0 : pLast->m_nUniqueID;
  }
  // 0 means the ID was not found.
  return 0;
}

std::vector<uint32_t> CTamrel::FindUniqueIDs(const CSearchOptions& key) const {
  const CSharedUse use(m_lock);
  std::vector<uint32_t> vecIDs;
  // The IDs come in file order of the sessions, and in FindFirst and FindNext order within each
  // session.
  for (const auto& pSession : m_vecSessions) {
    uint32_t nPosition = 0;
    uint32_t nUniqueID = 0;
    for (uint32_t nHandle = pSession->FindFirst(key, nPosition, nUniqueID); nHandle != 0;
         nHandle = pSession->FindNext(key, nHandle, nPosition, nUniqueID)) {
      vecIDs.push_back(nUniqueID);
    }
  }
  return vecIDs;
}

CTamrel::SIDsFrom CTamrel::FindUniqueIDsFrom(const CSearchOptions& key, SIDCursor& cursor) const {
  const CSharedUse use(m_lock);
  // A cursor from an older reading, or one that points past the sessions, starts again from the
  // first session.
  if (cursor.nGeneration != m_nReadGeneration || cursor.nSession > m_vecSessions.size()) {
    cursor = SIDCursor{};
    cursor.nGeneration = m_nReadGeneration;
  }
  SIDsFrom found;
  // nBefore and nLastBefore report what earlier calls already counted, past the sessions the
  // cursor skips.
  found.nBefore = cursor.nCount;
  found.nLastBefore = cursor.nLastID;
  bool bGrowing = false;
  for (size_t nSession = cursor.nSession; nSession < m_vecSessions.size(); ++nSession) {
    const CSession& session = *m_vecSessions[nSession];
    // Sessions before the first that may still grow stay as they are until the next reading
    // from the start: the cursor moves past them.
    bGrowing = bGrowing || session.IsUnfinished() || &session == m_pWriteSession;
    const size_t nFirst = found.vecIDs.size();
    uint32_t nPosition = 0;
    uint32_t nUniqueID = 0;
    for (uint32_t nHandle = session.FindFirst(key, nPosition, nUniqueID); nHandle != 0;
         nHandle = session.FindNext(key, nHandle, nPosition, nUniqueID)) {
      found.vecIDs.push_back(nUniqueID);
    }
    // With sessions 0 and 1 finished and session 2 unfinished, the IDs of all three are returned
    // and the cursor stops at 2. The next call returns session 2's IDs again, along with those of
    // any later session.
    if (bGrowing) continue;
    cursor.nSession = nSession + 1;
    cursor.nCount += found.vecIDs.size() - nFirst;
    if (found.vecIDs.size() > nFirst) cursor.nLastID = found.vecIDs.back();
  }
  return found;
}

uint32_t CTamrel::FindUniqueID(const CSearchOptions& key, bool bMustExist) const {
  const CSharedUse use(m_lock);
  if (key.IsExactKey()) {
    // SessionHolding returns a session only once its directory has confirmed the key, so FindExact
    // is not null here.
    if (const CSession* pSession = SessionHolding(key)) return pSession->GetDirectory().FindExact(key)->m_nUniqueID;
  } else {
    uint32_t nFound = 0;
    bool bAny = false;
    for (const auto& pSession : m_vecSessions) {
      uint32_t nPosition = 0;
      uint32_t nUniqueID = 0;
      for (uint32_t nHandle = pSession->FindFirst(key, nPosition, nUniqueID); nHandle != 0;
           nHandle = pSession->FindNext(key, nHandle, nPosition, nUniqueID)) {
        // A second match, in any session, throws.
        if (bAny) Throw(TAMREL_ERR_NOT_UNIQUE, "", __LINE__);
        bAny = true;
        nFound = nUniqueID;
      }
    }
    if (bAny) return nFound;
  }
  // Nothing was found: this throws if the ID must exist, and otherwise returns 0.
  if (bMustExist) Throw(TAMREL_ERR_NOT_FOUND, "", __LINE__);
  return 0;
}

// ---- Writing

void CTamrel::RequireWritable() const {
  // Nothing is written into a damaged or corrupt file; opening it writable repairs what can be.
  if (m_eAccess != EAccess::Writable || m_bReadOnly || m_bCorrupt || HasDamagedSession())
    Throw(TAMREL_ERR_READ_ONLY, "", __LINE__);
}

void CTamrel::WriteAt(uint64_t nPosition, const void* pData, size_t n, uint32_t nErrorCode) {
  EnsureOpen(true);
  Touch();
  try {
    // Unlike ReadAtRaw, this seeks and then writes; a platform error becomes a Throw with the
    // caller's error code.
    m_file.Seek(static_cast<int64_t>(nPosition), CPlatformFile::ESeekFrom::Begin);
    m_file.Write(pData, n);
  } catch (const CPlatformFileException& e) {
    Throw(nErrorCode, e.GetErrorMessage(), __LINE__);
  }
  // The known size grows to cover what was written.
  m_nFileSize = std::max(m_nFileSize, nPosition + n);
}

Md5Digest CTamrel::WriteBlockAt(uint64_t nPosition, SBlockHeader& header, const CBinary& binStored) {
  const size_t nStored = binStored.GetSize();
  // The stored length is set before the header is encoded, so both the header on disk and the
  // checksum cover it.
  header.nStoredLength = static_cast<uint32_t>(nStored);
  const size_t nTotal = BLOCK_FRAME_SIZE + nStored + header.nSlackLength;
  // The layout is header, stored bytes, checksum, then slack, all in one buffer written at once.
  // With 100 stored bytes and slack 20, the checksum starts at header size + 100, and the slack
  // fills the last 20 bytes.
  auto pBuffer = ZENIT::PLATFORM::UninitialisedArray<uint8_t>(nTotal);
  header.EncodeTo(pBuffer.get());
  if (nStored > 0) std::memcpy(pBuffer.get() + BLOCK_HEADER_SIZE, binStored.GetData(), nStored);
  // The block checksum covers only the header and the stored bytes, not the slack.
  const Md5Digest digest = CMd5::Digest(pBuffer.get(), BLOCK_HEADER_SIZE + nStored);
  std::memcpy(pBuffer.get() + BLOCK_HEADER_SIZE + nStored, digest.data(), CHECKSUM_SIZE);
  std::fill(pBuffer.get() + BLOCK_FRAME_SIZE + nStored, pBuffer.get() + nTotal, SLACK_BYTE);
  WriteAt(nPosition, pBuffer.get(), nTotal, TAMREL_ERR_BLOCK_WRITE);
  return digest;
}

void CTamrel::WriteFileHeader() {
  uint8_t arrHeader[FILE_HEADER_SIZE];
  // Only the next unique ID changes from what Open wrote.
  SFileHeader::New(m_nNextUniqueID).EncodeTo(arrHeader);
  WriteAt(0, arrHeader, FILE_HEADER_SIZE, TAMREL_ERR_BLOCK_WRITE);
  m_bHeaderDirty = false;
}

void CTamrel::WriteChecksum() {
  const Md5Digest digest = ComputeFileChecksum();
  try {
    WriteAt(m_nEndOfSessions, digest.data(), CHECKSUM_SIZE, TAMREL_ERR_BLOCK_WRITE);
    // The checksum must be the file's last 16 bytes, whatever lay beyond it before.
    m_file.SetLength(uint64_t{m_nEndOfSessions} + CHECKSUM_SIZE);
  } catch (const std::exception&) {
    LogProblem("CTamrel::WriteChecksum(): Failed to write checksum info");
    throw;
  }
  // The size is taken through SetFileSize, so the end of the sessions is derived again from the
  // new size.
  SetFileSize(uint64_t{m_nEndOfSessions} + CHECKSUM_SIZE);
  m_bChecksumGood = true;
}

uint32_t CTamrel::GetNextUniqueID() {
  const CExclusiveUse use(m_lock);
  RequireWritable();
  m_bHeaderDirty = true;
  // The ID is handed out at once; the raised next ID reaches the disk only when a write session is
  // closed and the file header is written.
  return m_nNextUniqueID++;
}

void CTamrel::SetNewDirectoryVersion(const CVersionNumber& version) {
  const CExclusiveUse use(m_lock);
  m_newDirectoryVersion = version;
}

CTamrel::CWriteSession& CTamrel::GetWriteSession(uint32_t nTag) {
  const CExclusiveUse use(m_lock);
  RequireWritable();
  if (m_pWriteSession == nullptr) {
    // Without a known end of sessions there is no place to start a session.
    if (m_nEndOfSessions == UNKNOWN_POSITION) Throw(TAMREL_ERR_READ_ONLY, "", __LINE__);
    // The session begins where the file checksum lies and writes over it. nTag takes effect only
    // here; later calls get the open session whatever tag they pass.
    auto pSession = std::make_unique<CWriteSession>(*this, m_nEndOfSessions, nTag);
    m_pWriteSession = pSession.get();
    AppendSession(std::move(pSession));
    m_bWriting = true;
  }
  return *m_pWriteSession;
}

uint32_t CTamrel::AppendDataBlock(int32_t nType, uint32_t nAttributes,
                                  const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                                  const CBinary& binData, uint32_t nSlack, bool bCompress) {
  const CExclusiveUse use(m_lock);
  // Wildcard options are refused before an ID is spent.
  CDirectory::CheckNoWildcard(arrOptions);
  CWriteSession& session = GetWriteSession(0);
  const uint32_t nUniqueID = GetNextUniqueID();
  session.AppendDataBlock(nType, nUniqueID, nAttributes, arrOptions, binData, nSlack, bCompress);
  return nUniqueID;
}

void CTamrel::CloseWriteSession() {
  const CExclusiveUse use(m_lock);
  if (m_pWriteSession == nullptr) return;
  CWriteSession& session = *m_pWriteSession;
  // No session is left empty: a reader could not tell an empty one from a damaged one.
  if (session.GetBlockCount() == 0) {
    const uint8_t arrZero[4] = {};
    // The filler is a free block holding four zero bytes.
    session.AppendDataBlock(DATABLOCK_FREE, GetNextUniqueID(), ATTR_FILLER, {},
                            CBinary(arrZero, sizeof arrZero), 0, false);
  }
  session.Finish();
  const uint32_t nPosition = session.GetPosition();
  const uint32_t nLength = session.GetLength();
  // m_pWriteSession is cleared before the read-back session is appended, so that AppendSession
  // indexes it and counts its free blocks.
  m_pWriteSession = nullptr;
  m_bWriting = false;
  const auto it = std::find_if(m_vecSessions.begin(), m_vecSessions.end(),
                               [&session](const auto& p) { return p.get() == &session; });
  // Erasing the entry destroys the write session object; its data is read back from disk below at
  // the same position.
  if (it == m_vecSessions.end()) LogProblem("Tamrel::RemoveSession: Couldn't find the given session!");
  else m_vecSessions.erase(it);

  auto pReadBack = std::make_unique<COldSession>(*this, nPosition);
  if (pReadBack->GetLength() != nLength)
    LogProblem("CTamrel::CloseWriteSession: Length of WriteSession(@" + Dec(nPosition) + ") != OldSession!");
  AppendSession(std::move(pReadBack));

  const uint8_t arrTerminator[SESSION_TERMINATOR_SIZE] = {};
  const uint64_t nTerminatorAt = uint64_t{nPosition} + nLength;
  try {
    WriteAt(nTerminatorAt, arrTerminator, sizeof arrTerminator, TAMREL_ERR_SESSION_WRITE);
  } catch (const CDSSException&) {
    LogProblem("Tamrel::CloseWriteSession: Cannot write pointer to next session");
    throw;
  }
  // The sessions now end after the new terminator; the file checksum is written there and the file
  // is cut off after it.
  m_nEndOfSessions = static_cast<uint32_t>(nTerminatorAt + SESSION_TERMINATOR_SIZE);
  WriteChecksum();
  // The file header is written last, and only when IDs were handed out since it was last written.
  if (m_bHeaderDirty) WriteFileHeader();
  RecordFileStatus("CTamrel::CloseWriteSession");
}

void CTamrel::AbandonWriteSession() {
  const CExclusiveUse use(m_lock);
  if (m_pWriteSession != nullptr) {
    // The write session is dropped without a terminator or a checksum being written.
    m_vecSessions.erase(std::find_if(m_vecSessions.begin(), m_vecSessions.end(),
                                     [this](const auto& p) { return p.get() == m_pWriteSession; }));
    m_pWriteSession = nullptr;
    m_bWriting = false;
  }
  m_bHeaderDirty = false;
  // m_bReadOnly makes Close skip FinishWriting and makes every later write fail in
  // RequireWritable.
  m_bReadOnly = true;
  CloseHandle();
}

void CTamrel::RewriteDataBlock(uint32_t nOldUniqueID, int32_t nType, uint32_t nNewUniqueID,
                               uint32_t nAttributes,
                               const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                               const CBinary& binData) {
  const CExclusiveUse use(m_lock);
  RequireWritable();
  CDirectory::CheckNoWildcard(arrOptions);
  CSession& session = FindSessionForChange(nOldUniqueID);
  const CDirectory::DirEntry* pEntry = session.m_directory.FindEntry(nOldUniqueID);
  // The directory block is rewritten only as the directory.
  if (pEntry == nullptr) Throw(TAMREL_ERR_BLOCK_WRITE, "directory block", __LINE__);
  const uint32_t nPosition = pEntry->m_nPosition;
  const int32_t nOldType = pEntry->m_nType;

  uint8_t arrHeader[BLOCK_HEADER_SIZE];
  if (ReadAtRaw(nPosition, arrHeader, BLOCK_HEADER_SIZE) < BLOCK_HEADER_SIZE)
    Throw(TAMREL_ERR_BLOCK_HEADER, "read error", __LINE__);
  SBlockHeader oldHeader;
  oldHeader.DecodeFrom(arrHeader);
  if (!(oldHeader.nAttributes & ATTR_REWRITABLE)) Throw(TAMREL_ERR_BLOCK_WRITE, "not rewritable", __LINE__);
  // The new data must fit in the old block's stored bytes and slack together. With 100 stored and
  // 50 slack the room is 150: 120 new bytes leave a slack of 30, and 160 throw "no room".
  const uint64_t nRoom = uint64_t{oldHeader.nStoredLength} + oldHeader.nSlackLength;
  if (binData.GetSize() > nRoom) Throw(TAMREL_ERR_BLOCK_WRITE, "no room", __LINE__);

  SBlockHeader header;
  // The new data is written with the plain magic and stored exactly as given.
  header.nMagic = BLOCK_MAGIC_PLAIN;
  header.nSlackLength = static_cast<uint32_t>(nRoom - binData.GetSize());
  header.nType = nType;
  header.nUniqueID = nNewUniqueID;
  header.nAttributes = nAttributes;
  header.SetOptions(arrOptions);
  WriteBlockAt(nPosition, header, binData);
  // The directory entry takes the new ID, type, attributes and options, and its space stays the
  // same room.
  session.m_directory.Change(nOldUniqueID, nType, nNewUniqueID, nAttributes, arrOptions,
                             static_cast<uint32_t>(nRoom));
  // What a finished session holds changed: lists of IDs kept by session number are stale.
  ++m_nReadGeneration;
  if (&session != m_pWriteSession) {
    // Free blocks are counted only for finished sessions, as AppendSession counts them.
    if (nOldType == DATABLOCK_FREE) --m_nFreeInReadSessions;
    if (nType == DATABLOCK_FREE) ++m_nFreeInReadSessions;
  }
  // The session being written is not indexed; it is read back, and indexed, when it is closed.
  if (&session != m_pWriteSession) {
    // The index learns the new ID and key. Names for the old ones stay, and are checked against
    // the directory whenever they are used.
    if (const CDirectory::DirEntry* pChanged = session.m_directory.FindEntry(nNewUniqueID))
      m_pSessionIndex->Changed(session, nNewUniqueID, *pChanged);
  }

  if (&session == m_pWriteSession) {
    // For the session being written, the finished-session steps below are skipped.
    m_pWriteSession->InvalidateChecksum();
    return;
  }
  // A finished session: its checksum, directory and the file checksum all change with the block.
  session.m_digestChecksum = session.ComputeSessionChecksum();
  ForgetFileDigest();
  session.m_directory.ReWriteOut(session);
  const CDirectory& directory = session.m_directory;
  // The session checksum lies right after the directory block, at the directory's position plus
  // its frame and planned size.
  WriteAt(uint64_t{directory.GetPosition()} + BLOCK_FRAME_SIZE + directory.GetPlannedSize(),
          session.m_digestChecksum.data(), CHECKSUM_SIZE, TAMREL_ERR_BLOCK_WRITE);
  // While a write session is open it lies over the place of the file checksum, so the file
  // checksum is written only when that session is closed.
  if (m_pWriteSession == nullptr) WriteChecksum();
  RecordFileStatus("CTamrel::RewriteDataBlock");
}

void CTamrel::Close() {
  const CExclusiveUse use(m_lock);
  if (!m_bFileOpen.load()) return;
  // A container that is not writable, or was made read-only, writes nothing on close.
  if (IsWritable() && !m_bReadOnly) {
    FinishWriting();
    try {
      m_file.Flush();
    } catch (const CPlatformFileException& e) {
      // A failed flush throws before CloseHandle; the destructor logs the error and then closes
      // the handle.
      Throw(TAMREL_ERR_BLOCK_WRITE, e.GetErrorMessage(), __LINE__);
    }
  }
  CloseHandle();
}

}  // namespace Tamrel
