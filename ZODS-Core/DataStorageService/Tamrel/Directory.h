#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/EntryHashTable.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace Tamrel {

// The index of one session: its entries in file order, looked up by unique ID and by exact
// (type, options) through hash tables of entry numbers, and walked per type through chains in
// entry order. Knows its own directory block (ID, position, planned payload size) apart from the
// entries.
class CTamrel::CDirectory {
public:
  // One entry. Raw form, 44 bytes, eleven words in this order:
  //   type, position, unique ID, attributes, option flags (bit k: option k+1 absent, bit 8+k:
  //   wildcard), options 1 to 5 (0 when absent), space (stored length + slack length).
  // Version 2.1 form: type, position, unique ID, attributes (a word each); per option one absent
  //   byte (1 absent, 0 present) followed, when present, by its word; then the space word.
  struct DirEntry {
    int32_t m_nType = DATABLOCK_NONE;
    uint32_t m_nPosition = 0;
    uint32_t m_nUniqueID = 0;
    uint32_t m_nAttributes = 0;
    uint32_t m_nOptionFlags = ALL_OPTIONS_ABSENT;
    std::array<int32_t, OPTION_COUNT> m_arrOptions{};
    uint32_t m_nSpace = 0;

    bool IsRemoved() const noexcept { return (m_nAttributes & ATTR_REMOVED) != 0; }
    OptionalLong GetOption(int nIndex) const noexcept;
    std::array<OptionalLong, OPTION_COUNT> GetOptions() const noexcept;
    void SetOptions(const std::array<OptionalLong, OPTION_COUNT>& arrOptions) noexcept;
    // Everything but the position, which a block keeps when it is rewritten in place.
    void Set(int32_t nType, uint32_t nUniqueID, uint32_t nAttributes,
             const std::array<OptionalLong, OPTION_COUNT>& arrOptions, uint32_t nSpace) noexcept;

    void EncodeRawTo(uint8_t* pDst) const noexcept;
    void DecodeRawFrom(const uint8_t* pSrc) noexcept;
    void EncodeV21To(ZENIT::ZRL::GENERIC::CBinary& binary) const;
    void DecodeV21From(ZENIT::ZRL::GENERIC::CBinaryReader& reader);
  };

  // Per type, the indices of its entries in entry order: a head per type and one next index per
  // entry, -1 ending a chain. Keeps each chain's tail as well so that appending stays O(1). The
  // chains are a short list looked through: a session holds a handful of types, and a file
  // written live holds a session every few spectra, each of which kept a hash map (buckets and a
  // node per type) as long as the file was open.
  class CTypeIndexList {
  public:
    void Clear() noexcept;
    void Reserve(size_t nEntries);
    // Adds the entry that has just been appended to the entry array.
    void Append(int32_t nType, int32_t nIndex);
    void Rebuild(const std::vector<DirEntry>& vecEntries);
    int32_t Head(int32_t nType) const noexcept;
    int32_t Next(int32_t nIndex) const noexcept { return m_vecNext[static_cast<size_t>(nIndex)]; }

  private:
    struct SChain {
      int32_t nType = 0;
      int32_t nHead = -1;
      int32_t nTail = -1;
    };
    std::vector<SChain> m_vecChains;
    std::vector<int32_t> m_vecNext;
  };

  explicit CDirectory(const ZENIT::ZRL::GENERIC::CVersionNumber& version);

  // Reads and checks the directory block at the position and indexes its entries; false on any
  // failure, the directory then being empty. nAfter is the position after the block.
  bool ReadFrom(const CSession& session, uint32_t nPosition, uint64_t& nAfter);

  // Appends an entry; a wildcard option fails with TAMREL_ERR_WILDCARD_ADDED. The directory's own
  // ID only records the directory's position.
  void Add_T(int32_t nType, uint32_t nPosition, uint32_t nUniqueID, uint32_t nAttributes,
             const std::array<OptionalLong, OPTION_COUNT>& arrOptions, uint32_t nSpace);
  static void CheckNoWildcard(const std::array<OptionalLong, OPTION_COUNT>& arrOptions);
  // The entry of the old ID takes the new values; the directory's own ID only takes the new ID.
  // False (and a log line) when the old ID is not here.
  bool Change(uint32_t nOldUniqueID, int32_t nType, uint32_t nNewUniqueID, uint32_t nAttributes,
              const std::array<OptionalLong, OPTION_COUNT>& arrOptions, uint32_t nSpace);
  void Clear();
  void Reserve(size_t nEntries);

  // Position and space of a block; the directory's own ID gives the directory block.
  bool Locate(uint32_t nUniqueID, uint32_t& nPosition, uint32_t& nSpace) const;
  const DirEntry* FindEntry(uint32_t nUniqueID) const;
  // The entry that the (type, options) map holds for an exact key, removed ones included.
  const DirEntry* FindExact(const CSearchOptions& key) const;
  // Search in entry order (no type) or along the type's chain; handle = index + 1, 0 = no more.
  uint32_t FindNext(const CSearchOptions& key, uint32_t nHandle, uint32_t& nPosition,
                    uint32_t& nUniqueID) const;
  static bool Matches(const CSearchOptions& key, const DirEntry& entry) noexcept;

  // The payload: magic, version, entries in the form of the version (no reserve).
  void EncodePayload(ZENIT::ZRL::GENERIC::CBinary& binary) const;
  // Writes the directory block at the write position with a reserve for later growth.
  void WriteOut(CSession& session, uint32_t nPosition, uint32_t nUniqueID);
  // Rewrites the directory block in place, padded to its planned size.
  void ReWriteOut(CSession& session);
  static uint32_t PlannedSizeFor(uint32_t nPayloadSize) noexcept;
  // At most the planned size of a directory of so many entries, in either form; cheap enough to
  // ask before every block.
  static uint32_t PlannedSizeBound(size_t nEntries) noexcept;

  const std::vector<DirEntry>& GetEntries() const noexcept { return m_vecEntries; }
  // The entry that lies last in the file (by position: a block rewritten in place keeps its
  // entry where it was); nullptr when there is none. Kept as entries come, so that a reader
  // following a writer asks it at every poll without walking the directory.
  const DirEntry* GetLastInFile() const noexcept {
    return m_nLastInFile == CEntryHashTable::NONE ? nullptr : &m_vecEntries[m_nLastInFile];
  }
  size_t GetEntryCount() const noexcept { return m_vecEntries.size(); }
  uint32_t GetOwnID() const noexcept { return m_nOwnID; }
  uint32_t GetPosition() const noexcept { return m_nPosition; }
  uint32_t GetPlannedSize() const noexcept { return m_nPlannedSize; }
  bool HasOwnBlock() const noexcept { return m_bHasOwnBlock; }
  const ZENIT::ZRL::GENERIC::CVersionNumber& GetVersion() const noexcept { return m_version; }

  // An exact (type, options) key as the maps hold it; the session index keys on it too.
  struct SExactKey {
    int32_t nType;
    uint32_t nFlags;  // absent and wildcard bits only
    std::array<int32_t, OPTION_COUNT> arrValues;  // 0 where absent
    friend bool operator==(const SExactKey&, const SExactKey&) noexcept = default;
  };
  struct SExactKeyHash {
    size_t operator()(const SExactKey& key) const noexcept;
  };
  static SExactKey KeyOf(const DirEntry& entry) noexcept;
  static SExactKey KeyOf(const CSearchOptions& key) noexcept;

private:
  void Index(uint32_t nIndex);
  void BuildMaps();
  uint32_t FindByID(uint32_t nUniqueID) const;
  uint32_t FindByKey(const SExactKey& key) const;
  void AssignID(uint32_t nIndex);
  // Leaves the search of sorted IDs for the table, which then holds every entry.
  void IndexIDs();
  // Whether the entry's ID lies between its neighbours', as sorted IDs need.
  bool AscendsAt(uint32_t nIndex) const noexcept;
  void AssignKey(const SExactKey& key, uint32_t nIndex);
  size_t HashOfEntryID(uint32_t nIndex) const noexcept;
  size_t HashOfEntryKey(uint32_t nIndex) const noexcept;
  bool DecodeEntries(ZENIT::ZRL::GENERIC::CBinaryReader& reader, const uint8_t* pPayload);
  void WriteBlock(CSession& session, ZENIT::ZRL::GENERIC::CBinary& binPayload, uint32_t nPlannedSize);

  std::vector<DirEntry> m_vecEntries;
  // Unique ID -> entry index. A writer gives its blocks rising IDs, so the entries of most
  // directories are sorted by ID and a binary search finds them without the table; it is built
  // only once an entry breaks that order.
  bool m_bIDsAscending = true;
  CEntryHashTable m_tableByID;
  CEntryHashTable m_tableExact;    // exact key -> the last entry added with it
  CTypeIndexList m_typeIndex;
  uint32_t m_nLastInFile = CEntryHashTable::NONE;
  ZENIT::ZRL::GENERIC::CVersionNumber m_version;
  uint32_t m_nOwnID = 0;
  uint32_t m_nPosition = 0;
  uint32_t m_nPlannedSize = 0;
  bool m_bHasOwnBlock = false;
};

}  // namespace Tamrel
