#pragma once

#include <cstdint>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/Directory.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"

namespace Tamrel {

// Which session holds a block, by unique ID and by exact (type, options) key: the first session
// in file order that holds it. Without it every lookup asks each session's directory in turn,
// and a file written live has a session every few spectra, so that reading one spectrum asked
// hundreds of directories.
//
// A file of a few sessions is not indexed: asking their directories costs less than indexing
// them at every open. Only sessions read from the file are indexed: a session being written
// grows, and the container asks every session while one is open. What the index names is
// checked against that session's directory before it is used; a block rewritten in place under
// a new ID or key is taken in with Changed. That check also lets the key table hold a 32-bit
// digest of each key instead of the key: two keys sharing a digest share a name, and the one the
// named session lacks is found by asking every session, as without the index.
class CTamrel::CSessionIndex {
public:
  // Takes in a session appended after every session added so far.
  void Add(const CSession& session);
  // The last session added gained the entries from nFromEntry on (a session still being written,
  // scanned further): they are taken in, so the session need not be indexed again whole.
  void Grown(const CSession& session, size_t nFromEntry);
  // Forgets the last session added, which is about to be replaced by a session read at its
  // place (a writer finished it). Names the tables gave it stay: they name its number, which
  // the replacement takes, and are checked against its directory as every name is.
  void RemoveLast(const CSession& session) noexcept;
  void Clear() noexcept;
  // Whether the sessions are indexed; Find answers nothing until they are.
  bool IsActive() const noexcept { return m_bActive; }
  // A block of an indexed session now has this ID and key: the index names the session for
  // them unless it names an earlier one.
  void Changed(const CSession& session, uint32_t nUniqueID, const CDirectory::DirEntry& entry);

  // The session named for the ID or exact key, nullptr when none is.
  const CSession* Find(uint32_t nUniqueID) const noexcept;
  const CSession* Find(const CSearchOptions& exactKey) const noexcept;

  // The 32-bit digest the index keeps of an exact key.
  static uint32_t DigestOf(const CDirectory::SExactKey& key) noexcept;

private:
  // Sessions from which on a file is indexed.
  static constexpr size_t INDEXED_FROM = 8;

  // Session numbers by a 32-bit key (a unique ID, or an exact key's digest): open addressing,
  // eight bytes a slot where a node of std::unordered_map cost forty to seventy and an
  // allocation, for every block of a file of a million spectra.
  class CNameTable {
  public:
    // Names the session for the key unless an earlier session (lower number) is named.
    void Name(uint32_t nKey, uint32_t nSession);
    // The session number named for the key, NONE when none is.
    uint32_t Find(uint32_t nKey) const noexcept;
    void Clear() noexcept;
    static constexpr uint32_t NONE = UINT32_MAX;

  private:
    struct SSlot {
      uint32_t nKey;
      uint32_t nSession;  // number + 1; 0: empty
    };
    size_t Home(uint32_t nKey) const noexcept;
    void Grow();
    std::vector<SSlot> m_vecSlots;
    size_t m_nCount = 0;
  };

  void Index(const CSession& session);
  // Puts every indexed session's IDs into the ID table, when their ranges stop answering.
  void IndexIDs();

  std::vector<const CSession*> m_vecWaiting;  // added while there are too few to index
  bool m_bActive = false;
  // The indexed sessions in file order; the tables name them by their place here.
  std::vector<const CSession*> m_vecSessions;
  // Sessions a writer appends hold rising IDs, each session above the one before: while that
  // holds, the session of an ID is found by a binary search of the ranges, without the table.
  struct SIDRange {
    uint32_t nFirst;
    uint32_t nLast;
  };
  bool m_bIDRanges = true;
  std::vector<SIDRange> m_vecIDRanges;  // per indexed session, while m_bIDRanges
  CNameTable m_tableByID;
  CNameTable m_tableByKey;
};

}  // namespace Tamrel
