#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tamrel {

// A hash table of entry numbers whose keys live in the entries themselves: each slot is the
// number of an entry plus one (0: empty), so an indexed block costs a few bytes where a node of
// std::unordered_map cost 40 to 70 and a heap allocation. A directory of a million spectra holds
// millions of entries, and every reader keeps it as long as the analysis is open.
//
// Open addressing with linear probing, at most 3/4 full; removal shifts the following slots back,
// so lookups never meet tombstones. The caller hands in the key's hash and, per call, how to
// compare an entry with the key (eq) and how to hash any entry (hashOf, for growth and removal).
// Entry numbers must stay below 2^32 - 1.
class CEntryHashTable {
public:
  static constexpr uint32_t NONE = UINT32_MAX;

  void Clear() noexcept {
    m_vecSlots.clear();
    m_vecSlots.shrink_to_fit();
    m_nCount = 0;
  }

  size_t GetCount() const noexcept { return m_nCount; }

  // Room for n entries without growing.
  template <typename HashOf>
  void Reserve(size_t n, HashOf hashOf) {
    if (SlotsFor(n) > m_vecSlots.size()) Rehash(SlotsFor(n), hashOf);
  }

  // The entry number stored for the key, NONE when none is.
  template <typename Eq>
  uint32_t Find(size_t nHash, Eq eq) const {
    if (m_vecSlots.empty()) return NONE;
    for (size_t i = Home(nHash);; i = (i + 1) & Mask()) {
      const uint32_t nSlot = m_vecSlots[i];
      if (nSlot == 0) return NONE;
      if (eq(nSlot - 1)) return nSlot - 1;
    }
  }

  // Stores the entry for its key, replacing the entry stored for an equal key.
  template <typename Eq, typename HashOf>
  void Assign(size_t nHash, uint32_t nEntry, Eq eq, HashOf hashOf) {
    if (SlotsFor(m_nCount + 1) > m_vecSlots.size()) Rehash(SlotsFor(m_nCount + 1), hashOf);
    for (size_t i = Home(nHash);; i = (i + 1) & Mask()) {
      uint32_t& nSlot = m_vecSlots[i];
      if (nSlot == 0) {
        nSlot = nEntry + 1;
        ++m_nCount;
        return;
      }
      if (eq(nSlot - 1)) {
        nSlot = nEntry + 1;
        return;
      }
    }
  }

  // Removes the slot of this entry (found from its key's hash); false when it is not stored.
  template <typename HashOf>
  bool Erase(size_t nHash, uint32_t nEntry, HashOf hashOf) {
    if (m_vecSlots.empty()) return false;
    size_t i = Home(nHash);
    for (;; i = (i + 1) & Mask()) {
      if (m_vecSlots[i] == 0) return false;
      if (m_vecSlots[i] == nEntry + 1) break;
    }
    // Backward shift: a later slot of the run moves into the hole unless its home lies
    // cyclically within (hole, slot], where it would no longer be found.
    size_t nHole = i;
    for (size_t j = (i + 1) & Mask(); m_vecSlots[j] != 0; j = (j + 1) & Mask()) {
      const size_t nHome = Home(hashOf(m_vecSlots[j] - 1));
      const bool bStays = nHole <= j ? (nHole < nHome && nHome <= j) : (nHole < nHome || nHome <= j);
      if (bStays) continue;
      m_vecSlots[nHole] = m_vecSlots[j];
      nHole = j;
    }
    m_vecSlots[nHole] = 0;
    --m_nCount;
    return true;
  }

private:
  static size_t SlotsFor(size_t n) noexcept {
    size_t nSlots = 16;
    while (nSlots * 3 < n * 4) nSlots *= 2;
    return nSlots;
  }
  size_t Mask() const noexcept { return m_vecSlots.size() - 1; }
  // The high bits of a multiplicative mix, so that hashes that differ only in their high bits
  // (or that are the identity of small IDs) still spread over the table.
  size_t Home(size_t nHash) const noexcept {
    return static_cast<size_t>((uint64_t{nHash} * 0x9E3779B97F4A7C15ull) >> 32) & Mask();
  }

  template <typename HashOf>
  void Rehash(size_t nSlots, HashOf hashOf) {
    std::vector<uint32_t> vecOld(nSlots, 0);
    vecOld.swap(m_vecSlots);
    for (const uint32_t nSlot : vecOld) {
      if (nSlot == 0) continue;
      size_t i = Home(hashOf(nSlot - 1));
      while (m_vecSlots[i] != 0) i = (i + 1) & Mask();
      m_vecSlots[i] = nSlot;
    }
  }

  std::vector<uint32_t> m_vecSlots;
  size_t m_nCount = 0;
};

}  // namespace Tamrel
