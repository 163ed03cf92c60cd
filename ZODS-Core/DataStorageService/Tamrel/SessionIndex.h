#pragma once

#include <cstdint>
#include <unordered_map>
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
// a new ID or key is taken in with Changed.
class CTamrel::CSessionIndex {
public:
  // Takes in a session appended after every session added so far.
  void Add(const CSession& session);
  void Clear() noexcept;
  // Whether the sessions are indexed; Find answers nothing until they are.
  bool IsActive() const noexcept { return m_bActive; }
  // A block of an indexed session now has this ID and key: the index names the session for
  // them unless it names an earlier one.
  void Changed(const CSession& session, uint32_t nUniqueID, const CDirectory::DirEntry& entry);

  // The session named for the ID or exact key, nullptr when none is.
  const CSession* Find(uint32_t nUniqueID) const noexcept;
  const CSession* Find(const CSearchOptions& exactKey) const noexcept;

private:
  // Sessions from which on a file is indexed.
  static constexpr size_t INDEXED_FROM = 8;

  // First session in file order wins, as a search through the sessions in order finds it.
  template <typename Map, typename Key>
  static void Name(Map& map, const Key& key, const CSession& session);
  void Index(const CSession& session);

  std::vector<const CSession*> m_vecWaiting;  // added while there are too few to index
  bool m_bActive = false;
  std::unordered_map<uint32_t, const CSession*> m_mapByID;
  std::unordered_map<CDirectory::SExactKey, const CSession*, CDirectory::SExactKeyHash> m_mapByKey;
};

}  // namespace Tamrel
