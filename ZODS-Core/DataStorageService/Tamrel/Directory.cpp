/*
 * Keeps the in-memory index of one session's directory block and reads and writes that block.
 * Entries sit in a vector in file order, and three indexes refer to them by position: IDs through
 * a binary search while IDs rise and a hash table after that, exact (type, options) keys through a
 * second table, and per-type chains used by FindNext. ReadFrom decodes a block and BuildMaps
 * indexes every entry; Add_T and Change then keep the indexes in step one entry at a time.
 * WriteOut places a new block with a reserve, and ReWriteOut rewrites it in place within that
 * reserve.
 */
#include "ZODS-Core/DataStorageService/Tamrel/Directory.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelDiagnostics.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"
#include "ZRL/ZRLGeneric/Coding.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"

namespace Tamrel {

using ZENIT::ZRL::GENERIC::CBinary;
using ZENIT::ZRL::GENERIC::CBinaryReader;
using ZENIT::ZRL::GENERIC::CMagicNumber;
using ZENIT::ZRL::GENERIC::CVersionNumber;
using ZENIT::ZRL::GENERIC::DecodeFixed32;
using ZENIT::ZRL::GENERIC::EncodeFixed32;
using ZENIT::ZRL::GENERIC::MagicCArray;

namespace {

const CMagicNumber& DirectoryMagic() {
  static const CMagicNumber magic(DIRECTORY_MAGIC_NAME);
  return magic;
}

bool IsVersion21(const CVersionNumber& version) {
  return version.GetMajorNumber() == DIRECTORY_V21_MAJOR &&
         version.GetMinorNumber() == DIRECTORY_V21_MINOR;
}

// Absence wins over the wildcard bit, and a present wildcard option still carries its stored
// value.
OptionalLong OptionFromFlags(uint32_t nFlags, int nIndex, int32_t nValue) noexcept {
  if (nFlags & (OPTION_ABSENT_BIT << nIndex)) return OptionalLong::Absent();
  return OptionalLong(false, (nFlags & (OPTION_WILDCARD_BIT << nIndex)) != 0, nValue);
}

}  // namespace

// ---- DirEntry

OptionalLong CTamrel::CDirectory::DirEntry::GetOption(int nIndex) const noexcept {
  // nIndex must lie in 0 to OPTION_COUNT-1; it is not checked.
  return OptionFromFlags(m_nOptionFlags, nIndex, m_arrOptions[nIndex]);
}

std::array<OptionalLong, OPTION_COUNT> CTamrel::CDirectory::DirEntry::GetOptions() const noexcept {
  std::array<OptionalLong, OPTION_COUNT> arr;
  for (int k = 0; k < OPTION_COUNT; ++k) arr[k] = GetOption(k);
  return arr;
}

void CTamrel::CDirectory::DirEntry::SetOptions(
    const std::array<OptionalLong, OPTION_COUNT>& arrOptions) noexcept {
  // The flags are rebuilt from nothing, so bits of the previous options never survive.
  m_nOptionFlags = 0;
  for (int k = 0; k < OPTION_COUNT; ++k) {
    const OptionalLong& o = arrOptions[k];
    if (o.m_bAbsent) m_nOptionFlags |= OPTION_ABSENT_BIT << k;
    else if (o.m_bWildcard) m_nOptionFlags |= OPTION_WILDCARD_BIT << k;
    // An absent option is stored as 0, which keeps the raw form and KeyOf in agreement.
    m_arrOptions[k] = o.m_bAbsent ? 0 : o.m_nValue;
  }
}

void CTamrel::CDirectory::DirEntry::Set(int32_t nType, uint32_t nUniqueID, uint32_t nAttributes,
                                         const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                                         uint32_t nSpace) noexcept {
  m_nType = nType;
  m_nUniqueID = nUniqueID;
  m_nAttributes = nAttributes;
  SetOptions(arrOptions);
  m_nSpace = nSpace;
}

// pDst must hold DIR_RAW_ENTRY_SIZE bytes: the options fill the words at 20 to 36 and the space
// word sits at 40.
void CTamrel::CDirectory::DirEntry::EncodeRawTo(uint8_t* pDst) const noexcept {
  EncodeFixed32(pDst, static_cast<uint32_t>(m_nType));
  EncodeFixed32(pDst + 4, m_nPosition);
  EncodeFixed32(pDst + 8, m_nUniqueID);
  EncodeFixed32(pDst + 12, m_nAttributes);
  EncodeFixed32(pDst + 16, m_nOptionFlags);
  for (int k = 0; k < OPTION_COUNT; ++k)
    EncodeFixed32(pDst + 20 + 4 * k, static_cast<uint32_t>(m_arrOptions[k]));
  EncodeFixed32(pDst + 40, m_nSpace);
}

void CTamrel::CDirectory::DirEntry::DecodeRawFrom(const uint8_t* pSrc) noexcept {
  m_nType = static_cast<int32_t>(DecodeFixed32(pSrc));
  m_nPosition = DecodeFixed32(pSrc + 4);
  m_nUniqueID = DecodeFixed32(pSrc + 8);
  m_nAttributes = DecodeFixed32(pSrc + 12);
  m_nOptionFlags = DecodeFixed32(pSrc + 16);
  for (int k = 0; k < OPTION_COUNT; ++k)
    m_arrOptions[k] = static_cast<int32_t>(DecodeFixed32(pSrc + 20 + 4 * k));
  m_nSpace = DecodeFixed32(pSrc + 40);
}

// Only absence is stored per option, never the wildcard bit. For example, option 1 present with 7
// and option 2 absent give the byte 0, the word 7, and then the byte 1.
void CTamrel::CDirectory::DirEntry::EncodeV21To(CBinary& binary) const {
  binary << m_nType << m_nPosition << m_nUniqueID << m_nAttributes;
  for (int k = 0; k < OPTION_COUNT; ++k) {
    const bool bAbsent = (m_nOptionFlags & (OPTION_ABSENT_BIT << k)) != 0;
    binary << static_cast<uint8_t>(bAbsent ? 1 : 0);
    if (!bAbsent) binary << m_arrOptions[k];
  }
  binary << m_nSpace;
}

void CTamrel::CDirectory::DirEntry::DecodeV21From(CBinaryReader& reader) {
  reader >> m_nType >> m_nPosition >> m_nUniqueID >> m_nAttributes;
  // Flags are rebuilt from the absent bytes alone, so no entry decoded from this form carries a
  // wildcard.
  m_nOptionFlags = 0;
  for (int k = 0; k < OPTION_COUNT; ++k) {
    uint8_t nAbsent = 0;
    reader >> nAbsent;
    if (nAbsent != 0) {
      m_nOptionFlags |= OPTION_ABSENT_BIT << k;
      m_arrOptions[k] = 0;
    } else {
      reader >> m_arrOptions[k];
    }
  }
  reader >> m_nSpace;
}

// ---- CTypeIndexList

void CTamrel::CDirectory::CTypeIndexList::Clear() noexcept {
  m_vecChains.clear();
  m_vecNext.clear();
}

void CTamrel::CDirectory::CTypeIndexList::Reserve(size_t nEntries) { m_vecNext.reserve(nEntries); }

// nIndex must be the next entry number, equal to the current size of m_vecNext, because push_back
// gives that entry its next slot. For types A, B, A at 0, 1, 2, chain A runs 0 to 2 with next[0] =
// 2, and B holds only 1.
void CTamrel::CDirectory::CTypeIndexList::Append(int32_t nType, int32_t nIndex) {
  m_vecNext.push_back(-1);
  // A linear search suffices because a session holds only a few types.
  auto it = std::find_if(m_vecChains.begin(), m_vecChains.end(), [nType](const SChain& c) { return c.nType == nType; });
  if (it == m_vecChains.end()) it = m_vecChains.insert(m_vecChains.end(), SChain{nType, -1, -1});
  SChain& chain = *it;
  if (chain.nTail < 0) chain.nHead = nIndex;
  else m_vecNext[static_cast<size_t>(chain.nTail)] = nIndex;
  chain.nTail = nIndex;
}

// Used when an entry changes type, because a chain link cannot be moved in place; it costs one
// pass over all entries.
void CTamrel::CDirectory::CTypeIndexList::Rebuild(const std::vector<DirEntry>& vecEntries) {
  Clear();
  Reserve(vecEntries.size());
  for (size_t i = 0; i < vecEntries.size(); ++i)
    Append(vecEntries[i].m_nType, static_cast<int32_t>(i));
}

// -1 for an unknown type, which makes FindNext's walk end at once.
int32_t CTamrel::CDirectory::CTypeIndexList::Head(int32_t nType) const noexcept {
  const auto it = std::find_if(m_vecChains.begin(), m_vecChains.end(), [nType](const SChain& c) { return c.nType == nType; });
  return it == m_vecChains.end() ? -1 : it->nHead;
}

// ---- CDirectory

size_t CTamrel::CDirectory::SExactKeyHash::operator()(const SExactKey& key) const noexcept {
  // Only the key's fields feed the hash, so equal keys hash alike, and each value is folded in
  // turn so the same value in another option place gives another hash.
  uint64_t h = static_cast<uint32_t>(key.nType) * 0x9E3779B97F4A7C15ull ^ key.nFlags;
  for (int32_t v : key.arrValues) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull + (h >> 29);
  return static_cast<size_t>(h);
}

CTamrel::CDirectory::SExactKey CTamrel::CDirectory::KeyOf(const DirEntry& entry) noexcept {
  // Only the absent and wildcard bits are kept and absent values become 0, so an entry and a
  // search built from the same options give equal keys.
  SExactKey key{entry.m_nType, entry.m_nOptionFlags & (ALL_OPTIONS_ABSENT | ANY_OPTION_WILDCARD), {}};
  for (int k = 0; k < OPTION_COUNT; ++k)
    key.arrValues[k] = (key.nFlags & (OPTION_ABSENT_BIT << k)) ? 0 : entry.m_arrOptions[k];
  return key;
}

CTamrel::CDirectory::SExactKey CTamrel::CDirectory::KeyOf(const CSearchOptions& search) noexcept {
  SExactKey key{search.m_nType, search.m_nOptionFlags & (ALL_OPTIONS_ABSENT | ANY_OPTION_WILDCARD), {}};
  for (int k = 0; k < OPTION_COUNT; ++k)
    key.arrValues[k] = (key.nFlags & (OPTION_ABSENT_BIT << k)) ? 0 : search.m_arrOptionValues[k];
  return key;
}

CTamrel::CDirectory::CDirectory(const CVersionNumber& version) : m_version(version) {}

// The version, own ID, position, planned size and m_bHasOwnBlock are left as they are; ReadFrom
// resets m_bHasOwnBlock itself.
void CTamrel::CDirectory::Clear() {
  m_vecEntries.clear();
  m_tableByID.Clear();
  m_bIDsAscending = true;
  m_tableExact.Clear();
  m_typeIndex.Clear();
  m_nLastInFile = CEntryHashTable::NONE;
}

// The ID itself serves as the hash. The tables hold only entry numbers, so they hash again through
// these callbacks.
size_t CTamrel::CDirectory::HashOfEntryID(uint32_t nIndex) const noexcept {
  return m_vecEntries[nIndex].m_nUniqueID;
}

size_t CTamrel::CDirectory::HashOfEntryKey(uint32_t nIndex) const noexcept {
  return SExactKeyHash{}(KeyOf(m_vecEntries[nIndex]));
}

uint32_t CTamrel::CDirectory::FindByID(uint32_t nUniqueID) const {
  // A binary search is valid only while IDs rise strictly in entry order; a miss returns NONE.
  if (m_bIDsAscending) {
    const auto it = std::lower_bound(m_vecEntries.begin(), m_vecEntries.end(), nUniqueID,
                                     [](const DirEntry& entry, uint32_t nID) { return entry.m_nUniqueID < nID; });
    if (it == m_vecEntries.end() || it->m_nUniqueID != nUniqueID) return CEntryHashTable::NONE;
    return static_cast<uint32_t>(it - m_vecEntries.begin());
  }
  return m_tableByID.Find(nUniqueID, [&](uint32_t i) { return m_vecEntries[i].m_nUniqueID == nUniqueID; });
}

uint32_t CTamrel::CDirectory::FindByKey(const SExactKey& key) const {
  return m_tableExact.Find(SExactKeyHash{}(key), [&](uint32_t i) { return KeyOf(m_vecEntries[i]) == key; });
}

// There is no way back to the sorted search short of Clear or BuildMaps.
void CTamrel::CDirectory::IndexIDs() {
  m_bIDsAscending = false;
  m_tableByID.Clear();
  m_tableByID.Reserve(m_vecEntries.size(), [this](uint32_t i) { return HashOfEntryID(i); });
  for (uint32_t i = 0; i < m_vecEntries.size(); ++i) AssignID(i);
}

// Strict on both sides, so a duplicate ID also moves lookups to the table. For IDs 3 and 5,
// appending 4 at index 2 fails because 5 < 4 is false, and IndexIDs runs. Checking the neighbours
// is enough because the rest was already in order.
bool CTamrel::CDirectory::AscendsAt(uint32_t nIndex) const noexcept {
  const uint32_t nID = m_vecEntries[nIndex].m_nUniqueID;
  return (nIndex == 0 || m_vecEntries[nIndex - 1].m_nUniqueID < nID) &&
         (nIndex + 1 >= m_vecEntries.size() || nID < m_vecEntries[nIndex + 1].m_nUniqueID);
}

void CTamrel::CDirectory::AssignID(uint32_t nIndex) {
  const uint32_t nUniqueID = m_vecEntries[nIndex].m_nUniqueID;
  m_tableByID.Assign(
      nUniqueID, nIndex, [&](uint32_t i) { return m_vecEntries[i].m_nUniqueID == nUniqueID; },
      [this](uint32_t i) { return HashOfEntryID(i); });
}

// A later entry with the same key takes over the table's slot, so the table holds the last one
// added.
void CTamrel::CDirectory::AssignKey(const SExactKey& key, uint32_t nIndex) {
  m_tableExact.Assign(
      SExactKeyHash{}(key), nIndex, [&](uint32_t i) { return KeyOf(m_vecEntries[i]) == key; },
      [this](uint32_t i) { return HashOfEntryKey(i); });
}

void CTamrel::CDirectory::Reserve(size_t nEntries) {
  m_vecEntries.reserve(nEntries);
  // The ID table is sized only once it is in use.
  if (!m_bIDsAscending) m_tableByID.Reserve(nEntries, [this](uint32_t i) { return HashOfEntryID(i); });
  m_tableExact.Reserve(nEntries, [this](uint32_t i) { return HashOfEntryKey(i); });
  m_typeIndex.Reserve(nEntries);
}

// Entries must be indexed in entry order, because the type chains append by index.
void CTamrel::CDirectory::Index(uint32_t nIndex) {
  const DirEntry& entry = m_vecEntries[nIndex];
  if (!m_bIDsAscending) AssignID(nIndex);
  else if (!AscendsAt(nIndex)) IndexIDs();
  AssignKey(KeyOf(entry), nIndex);
  m_typeIndex.Append(entry.m_nType, static_cast<int32_t>(nIndex));
  // Ties keep the earlier entry as last in the file.
  if (m_nLastInFile == CEntryHashTable::NONE || m_vecEntries[m_nLastInFile].m_nPosition < entry.m_nPosition)
    m_nLastInFile = nIndex;
}

// Rebuilds from entry 0 with the sorted-ID assumption restored, so the sorted test and the chains
// start afresh.
void CTamrel::CDirectory::BuildMaps() {
  m_tableByID.Clear();
  m_bIDsAscending = true;
  m_tableExact.Clear();
  m_typeIndex.Clear();
  m_nLastInFile = CEntryHashTable::NONE;
  Reserve(m_vecEntries.size());
  for (uint32_t i = 0; i < m_vecEntries.size(); ++i) Index(i);
}

// False when the count could not fit in the bytes that remain. For example, with 100 bytes left
// and raw entries of 44 bytes, a count of 2 passes and a count of 3 fails.
bool CTamrel::CDirectory::DecodeEntries(CBinaryReader& reader, const uint8_t* pPayload) {
  uint32_t nCount = 0;
  if (IsVersion21(m_version)) {
    reader >> MagicCArray() >> nCount;
    // Every count is checked against the bytes that could hold it before anything is allocated.
    if (nCount > reader.GetRemaining() / DIR_V21_MIN_ENTRY_SIZE) return false;
    m_vecEntries.resize(nCount);
    for (DirEntry& entry : m_vecEntries) entry.DecodeV21From(reader);
  } else {
    reader >> nCount;
    if (nCount > reader.GetRemaining() / DIR_RAW_ENTRY_SIZE) return false;
    m_vecEntries.resize(nCount);
    // Raw entries are decoded straight from the payload at the reader's offset, within the bytes
    // the count check allowed.
    const uint8_t* p = pPayload + reader.GetOffset();
    for (DirEntry& entry : m_vecEntries) {
      entry.DecodeRawFrom(p);
      p += DIR_RAW_ENTRY_SIZE;
    }
  }
  return true;
}

bool CTamrel::CDirectory::ReadFrom(const CSession& session, uint32_t nPosition, uint64_t& nAfter) {
  Clear();
  m_bHasOwnBlock = false;
  try {
    SDataBlock block;
    const uint64_t nEnd = session.ReadBlock(nPosition, {}, block);
    // A directory whose bytes do not match its checksum may send searches to the wrong blocks;
    // it is treated as unreadable, so that the session is indexed from the blocks themselves.
    if (!block.bChecksumOK) return false;
    CBinaryReader reader(block.binData);
    reader >> DirectoryMagic();
    CVersionNumber version;
    reader >> version;
    // The block's version replaces the constructor's, so EncodePayload later writes the same form
    // that was read.
    m_version = version;
    if (!DecodeEntries(reader, block.binData.GetData())) {
      Clear();
      return false;
    }
    m_nOwnID = block.nUniqueID;
    m_nPosition = nPosition;
    // The size read includes the padding that WriteBlock added, so it is the planned size of the
    // block.
    m_nPlannedSize = static_cast<uint32_t>(block.binData.GetSize());
    m_bHasOwnBlock = true;
    BuildMaps();
    nAfter = nEnd;
    return true;
  } catch (const std::exception&) {
    Clear();
    return false;
  }
}

void CTamrel::CDirectory::CheckNoWildcard(const std::array<OptionalLong, OPTION_COUNT>& arrOptions) {
  for (const OptionalLong& o : arrOptions) {
    // Only present options are checked; an absent option's wildcard bit passes.
    if (o.IsPresent() && o.m_bWildcard) ThrowDSS(TAMREL_ERR_WILDCARD_ADDED, "CDirectory::Add_T(", {}, __LINE__);
  }
}

void CTamrel::CDirectory::Add_T(int32_t nType, uint32_t nPosition, uint32_t nUniqueID,
                                uint32_t nAttributes,
                                const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                                uint32_t nSpace) {
  CheckNoWildcard(arrOptions);
  // The directory never lists itself; its own ID only moves its position.
  if (m_bHasOwnBlock && nUniqueID == m_nOwnID) {
    m_nPosition = nPosition;
    return;
  }
  DirEntry entry;
  entry.m_nPosition = nPosition;
  entry.Set(nType, nUniqueID, nAttributes, arrOptions, nSpace);
  m_vecEntries.push_back(entry);
  Index(static_cast<uint32_t>(m_vecEntries.size() - 1));
}

bool CTamrel::CDirectory::Change(uint32_t nOldUniqueID, int32_t nType, uint32_t nNewUniqueID,
                                 uint32_t nAttributes,
                                 const std::array<OptionalLong, OPTION_COUNT>& arrOptions,
                                 uint32_t nSpace) {
  if (m_bHasOwnBlock && nOldUniqueID == m_nOwnID) {
    m_nOwnID = nNewUniqueID;
    return true;
  }
  // Change keeps every index valid in this order: take the entry out of the ID and key tables,
  // change it, put the ID back (switching to the ID table if it now breaks the order), hand the
  // old key to another entry, and then claim the new key.
  const uint32_t nIndex = FindByID(nOldUniqueID);
  if (nIndex == CEntryHashTable::NONE) {
    LogProblem("CTamrel::CDirectory::Change: Cannot find old uniqueID!  It is:" + Dec(nOldUniqueID) +
               ", new one is: " + Dec(nNewUniqueID) + ", my is: " + Dec(m_nOwnID));
    return false;
  }
  DirEntry& entry = m_vecEntries[nIndex];
  const SExactKey oldKey = KeyOf(entry);
  const int32_t nOldType = entry.m_nType;

  // The tables find a slot through the key its entry holds: out before the entry changes.
  const auto HashOfID = [this](uint32_t i) { return HashOfEntryID(i); };
  const auto HashOfKey = [this](uint32_t i) { return HashOfEntryKey(i); };
  if (!m_bIDsAscending) m_tableByID.Erase(nOldUniqueID, nIndex, HashOfID);
  // The key table may hold a later entry with the same key; only when this entry holds it is the
  // slot taken out and later handed on.
  const bool bHeldOldKey = FindByKey(oldKey) == nIndex;
  if (bHeldOldKey) m_tableExact.Erase(SExactKeyHash{}(oldKey), nIndex, HashOfKey);

  entry.Set(nType, nNewUniqueID, nAttributes, arrOptions, nSpace);

  if (!m_bIDsAscending) AssignID(nIndex);
  else if (!AscendsAt(nIndex)) IndexIDs();
  if (bHeldOldKey) {
    // The old key now belongs to the last other entry that carries it, if any.
    for (size_t i = m_vecEntries.size(); i-- > 0;) {
      if (i != nIndex && KeyOf(m_vecEntries[i]) == oldKey) {
        AssignKey(oldKey, static_cast<uint32_t>(i));
        break;
      }
    }
  }
  const SExactKey newKey = KeyOf(entry);
  const uint32_t nHolder = FindByKey(newKey);
  // A later entry with the same key keeps it. If entries 2 and 5 hold key K and entry 3 changes to
  // K, the holder 5 is not below 3, so 5 keeps K.
  if (nHolder == CEntryHashTable::NONE || nHolder < nIndex) AssignKey(newKey, nIndex);
  // The position is unchanged, so m_nLastInFile needs no update; only a type change rebuilds the
  // chains.
  if (nOldType != nType) m_typeIndex.Rebuild(m_vecEntries);
  return true;
}

bool CTamrel::CDirectory::Locate(uint32_t nUniqueID, uint32_t& nPosition, uint32_t& nSpace) const {
  if (m_bHasOwnBlock && nUniqueID == m_nOwnID) {
    nPosition = m_nPosition;
    // The directory's space is its planned size, reserve included.
    nSpace = m_nPlannedSize;
    return true;
  }
  const DirEntry* pEntry = FindEntry(nUniqueID);
  if (pEntry == nullptr) return false;
  nPosition = pEntry->m_nPosition;
  nSpace = pEntry->m_nSpace;
  return true;
}

const CTamrel::CDirectory::DirEntry* CTamrel::CDirectory::FindEntry(uint32_t nUniqueID) const {
  const uint32_t nIndex = FindByID(nUniqueID);
  return nIndex == CEntryHashTable::NONE ? nullptr : &m_vecEntries[nIndex];
}

const CTamrel::CDirectory::DirEntry* CTamrel::CDirectory::FindExact(const CSearchOptions& key) const {
  const uint32_t nIndex = FindByKey(KeyOf(key));
  return nIndex == CEntryHashTable::NONE ? nullptr : &m_vecEntries[nIndex];
}

// Removed entries count only when asked for, the type is compared only when given, and options are
// compared only when given, one place at a time.
bool CTamrel::CDirectory::Matches(const CSearchOptions& key, const DirEntry& entry) noexcept {
  if (entry.IsRemoved() && !key.m_bIncludeRemoved) return false;
  if (key.m_bTypeGiven && key.m_nType != entry.m_nType) return false;
  if (!key.m_bOptionsGiven) return true;
  for (int k = 0; k < OPTION_COUNT; ++k) {
    if (!key.GetOption(k).Matches(entry.GetOption(k))) return false;
  }
  return true;
}

uint32_t CTamrel::CDirectory::FindNext(const CSearchOptions& key, uint32_t nHandle,
                                       uint32_t& nPosition, uint32_t& nUniqueID) const {
  // When an exact key has no entry, no scan is needed.
  if (key.IsExactKey() && FindExact(key) == nullptr) return 0;
  const auto Hit = [&](size_t nIndex) {
    nPosition = m_vecEntries[nIndex].m_nPosition;
    nUniqueID = m_vecEntries[nIndex].m_nUniqueID;
    return static_cast<uint32_t>(nIndex + 1);
  };
  // Without a type the scan resumes at nHandle, which is the index just after the last hit.
  if (!key.m_bTypeGiven) {
    for (size_t i = nHandle; i < m_vecEntries.size(); ++i) {
      if (Matches(key, m_vecEntries[i])) return Hit(i);
    }
    return 0;
  }
  // A handle past the end would index outside the chain links.
  if (nHandle > m_vecEntries.size()) return 0;
  // A hit at index 4 returned handle 5, so the next call continues at next[4].
  int32_t i = nHandle == 0 ? m_typeIndex.Head(key.m_nType)
                           : m_typeIndex.Next(static_cast<int32_t>(nHandle - 1));
  for (; i >= 0; i = m_typeIndex.Next(i)) {
    if (Matches(key, m_vecEntries[static_cast<size_t>(i)])) return Hit(static_cast<size_t>(i));
  }
  return 0;
}

void CTamrel::CDirectory::EncodePayload(CBinary& binary) const {
  binary << DirectoryMagic() << m_version;
  const uint32_t nCount = static_cast<uint32_t>(m_vecEntries.size());
  if (IsVersion21(m_version)) {
    binary << MagicCArray() << nCount;
    for (const DirEntry& entry : m_vecEntries) entry.EncodeV21To(binary);
    return;
  }
  binary << nCount;
  // Raw entries are encoded directly into the grown buffer; the size is computed in size_t.
  const size_t nStart = binary.GetSize();
  binary.Resize(nStart + size_t{nCount} * DIR_RAW_ENTRY_SIZE);
  uint8_t* p = binary.GetData() + nStart;
  for (const DirEntry& entry : m_vecEntries) {
    entry.EncodeRawTo(p);
    p += DIR_RAW_ENTRY_SIZE;
  }
}

// Small payloads get a fixed reserve, and larger ones get half again. For example, a payload of
// 10000 bytes at or above DIRECTORY_SMALL_LIMIT plans 15000.
uint32_t CTamrel::CDirectory::PlannedSizeFor(uint32_t nPayloadSize) noexcept {
  if (nPayloadSize < DIRECTORY_SMALL_LIMIT) return nPayloadSize + DIRECTORY_SMALL_RESERVE;
  return nPayloadSize + nPayloadSize / 2;
}

uint32_t CTamrel::CDirectory::PlannedSizeBound(size_t nEntries) noexcept {
  // Magic, version, the "CArray" magic of the old form and the count; every entry at the size of
  // its larger form (the old one with all options present).
  constexpr uint64_t HEADER_BOUND = 16;
  constexpr uint64_t ENTRY_BOUND = std::max<uint64_t>(DIR_RAW_ENTRY_SIZE, DIR_V21_MIN_ENTRY_SIZE + OPTION_COUNT * 4);
  const uint64_t nBound = HEADER_BOUND + uint64_t{nEntries} * ENTRY_BOUND;
  // Clamping to half the uint32 range keeps PlannedSizeFor's growth by half within uint32, since
  // max/2 + max/4 stays below max.
  return PlannedSizeFor(static_cast<uint32_t>(std::min<uint64_t>(nBound, std::numeric_limits<uint32_t>::max() / 2)));
}

void CTamrel::CDirectory::WriteBlock(CSession& session, CBinary& binPayload, uint32_t nPlannedSize) {
  // The block has room for only its planned size, because it is rewritten in place.
  if (binPayload.GetSize() > nPlannedSize) {
    LogProblem("CTamrel::CDirectory::ReWriteOut: Ups!  Now it is larger than planned for!");
    ThrowDSS(TAMREL_ERR_BLOCK_WRITE, "CDirectory::ReWriteOut", session.GetTamrel().GetPath(), __LINE__);
  }
  // The reserve is part of the payload, so later rewrites keep the block's size.
  const size_t nUsed = binPayload.GetSize();
  binPayload.Resize(nPlannedSize);
  std::fill(binPayload.GetData() + nUsed, binPayload.GetData() + nPlannedSize, SLACK_BYTE);

  // Written as a contents block under the directory's own ID, with the directory attribute.
  SBlockHeader header;
  header.nMagic = BLOCK_MAGIC_PLAIN;
  header.nType = DATABLOCK_CONTENTS;
  header.nUniqueID = m_nOwnID;
  header.nAttributes = ATTR_DIRECTORY;
  session.GetTamrel().WriteBlockAt(m_nPosition, header, binPayload);
  // The planned size changes only after the write returns, so a failed write leaves the old size.
  m_nPlannedSize = nPlannedSize;
}

// The own ID and position are set before encoding, and the planned size is taken from the payload
// as it is now.
void CTamrel::CDirectory::WriteOut(CSession& session, uint32_t nPosition, uint32_t nUniqueID) {
  m_nOwnID = nUniqueID;
  m_nPosition = nPosition;
  m_bHasOwnBlock = true;
  CBinary binPayload;
  EncodePayload(binPayload);
  WriteBlock(session, binPayload, PlannedSizeFor(static_cast<uint32_t>(binPayload.GetSize())));
}

// The block keeps its planned size, so WriteBlock throws once the entries outgrow the reserve.
void CTamrel::CDirectory::ReWriteOut(CSession& session) {
  CBinary binPayload;
  EncodePayload(binPayload);
  WriteBlock(session, binPayload, m_nPlannedSize);
}

}  // namespace Tamrel
