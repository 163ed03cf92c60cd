/*
 * Records, for the sessions read from a container, which session first holds each unique ID and
 * each exact key's digest. A session is named by its place in file order. Added sessions wait in
 * m_vecWaiting until INDEXED_FROM of them exist, are then indexed together, and each later one is
 * indexed as Add brings it. IDs are answered from a sorted list of per-session ranges while each
 * session's IDs lie above the previous session's; the first session that breaks this makes
 * IndexIDs move every ID into an open-addressing table until Clear. Keys always go to a second
 * table of the same kind, by digest. Grown, Changed and RemoveLast keep both tables in step as
 * sessions grow, blocks are rewritten in place and a last session is replaced.
 */
#include "ZODS-Core/DataStorageService/Tamrel/SessionIndex.h"

#include <algorithm>

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"

namespace Tamrel {

// ---- CNameTable

size_t CTamrel::CSessionIndex::CNameTable::Home(uint32_t nKey) const noexcept {
  // The key is multiplied in 64 bits and the upper half is masked to the table size, which Grow
  // keeps a power of two. With 64 slots, bits 32 to 37 of the product pick the home slot.
  return static_cast<size_t>((uint64_t{nKey} * 0x9E3779B97F4A7C15ull) >> 32) & (m_vecSlots.size() - 1);
}

void CTamrel::CSessionIndex::CNameTable::Grow() {
  // The new table (64 slots at first, then double the old size) is swapped in, and every old entry
  // is probed into it again. Keys are already distinct, so no key is compared and m_nCount stays
  // as it is.
  std::vector<SSlot> vecOld(m_vecSlots.empty() ? 64 : m_vecSlots.size() * 2, SSlot{0, 0});
  vecOld.swap(m_vecSlots);
  for (const SSlot& slot : vecOld) {
    if (slot.nSession == 0) continue;
    size_t i = Home(slot.nKey);
    while (m_vecSlots[i].nSession != 0) i = (i + 1) & (m_vecSlots.size() - 1);
    m_vecSlots[i] = slot;
  }
}

void CTamrel::CSessionIndex::CNameTable::Name(uint32_t nKey, uint32_t nSession) {
  // At most 3/4 full, so that probes stay short.
  if ((m_nCount + 1) * 4 > m_vecSlots.size() * 3) Grow();
  for (size_t i = Home(nKey);; i = (i + 1) & (m_vecSlots.size() - 1)) {
    SSlot& slot = m_vecSlots[i];
    if (slot.nSession == 0) {
      // The stored number is one above the session number, so that 0 can mark an empty slot;
      // session 0 is stored as 1.
      slot = SSlot{nKey, nSession + 1};
      ++m_nCount;
      return;
    }
    if (slot.nKey == nKey) {
      // Only a lower number replaces the name. If session 5 is named and then session 2, the slot
      // ends with 3, which is session 2.
      if (nSession + 1 < slot.nSession) slot.nSession = nSession + 1;
      return;
    }
  }
}

uint32_t CTamrel::CSessionIndex::CNameTable::Find(uint32_t nKey) const noexcept {
  // Home masks with size minus one, so an empty table must return before it is used.
  if (m_vecSlots.empty()) return NONE;
  for (size_t i = Home(nKey);; i = (i + 1) & (m_vecSlots.size() - 1)) {
    const SSlot& slot = m_vecSlots[i];
    // No slot is ever emptied except by Clear, and at most 3/4 are used, so probing always reaches
    // an empty slot when the key is absent.
    if (slot.nSession == 0) return NONE;
    if (slot.nKey == nKey) return slot.nSession - 1;
  }
}

void CTamrel::CSessionIndex::CNameTable::Clear() noexcept {
  m_vecSlots.clear();
  // The memory is released; the next Name grows the table back to 64 slots.
  m_vecSlots.shrink_to_fit();
  m_nCount = 0;
}

// ---- CSessionIndex

uint32_t CTamrel::CSessionIndex::DigestOf(const CDirectory::SExactKey& key) noexcept {
  // The key's hash is spread by the same multiplication, and its two halves are XORed into 32
  // bits. Distinct keys can share a digest, so callers check what Find names against the
  // directory.
  const uint64_t h = uint64_t{CDirectory::SExactKeyHash{}(key)} * 0x9E3779B97F4A7C15ull;
  return static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(h);
}

void CTamrel::CSessionIndex::Add(const CSession& session) {
  // Once active, each session is indexed as it arrives and takes the next number.
  if (m_bActive) {
    Index(session);
    return;
  }
  m_vecWaiting.push_back(&session);
  // The eighth waiting session makes all of them be indexed in the order they came, as sessions 0
  // to 7.
  if (m_vecWaiting.size() < INDEXED_FROM) return;
  for (const CSession* pSession : m_vecWaiting) Index(*pSession);
  m_vecWaiting.clear();
  m_bActive = true;
}

void CTamrel::CSessionIndex::Index(const CSession& session) {
  // The session's number is its place in m_vecSessions; it is pushed first, so IndexIDs called
  // below already sees it.
  const uint32_t nSession = static_cast<uint32_t>(m_vecSessions.size());
  m_vecSessions.push_back(&session);
  const CDirectory& directory = session.GetDirectory();
  // The range starts inverted, so the first ID sets both ends; it stays inverted when the session
  // holds no ID.
  SIDRange range{UINT32_MAX, 0};
  const auto Take = [&](uint32_t nUniqueID) {
    range = {std::min(range.nFirst, nUniqueID), std::max(range.nLast, nUniqueID)};
    // While the range list answers IDs, IDs go only into the range; the ID table is filled only
    // after IndexIDs has switched.
    if (!m_bIDRanges) m_tableByID.Name(nUniqueID, nSession);
  };
  for (const CDirectory::DirEntry& entry : directory.GetEntries()) {
    Take(entry.m_nUniqueID);
    m_tableByKey.Name(DigestOf(CDirectory::KeyOf(entry)), nSession);
  }
  // The directory's own block is found by its ID too.
  if (directory.HasOwnBlock()) Take(directory.GetOwnID());
  if (!m_bIDRanges) return;
  // nBelow is the last ID of the session before, or 0 for the first session.
  const uint32_t nBelow = m_vecIDRanges.empty() ? 0 : m_vecIDRanges.back().nLast;
  // A session without blocks holds the place of its number with an empty range at the end of
  // the one before, which the search finds first.
  if (range.nFirst > range.nLast) range = {nBelow, nBelow};
  else if (!m_vecIDRanges.empty() && range.nFirst <= nBelow) {
    // Take an earlier range of {10,20} and a new session with IDs 15 to 30: 15 <= 20, so IndexIDs
    // names every ID, this session's included, and no range is pushed.
    IndexIDs();
    return;
  }
  m_vecIDRanges.push_back(range);
}

void CTamrel::CSessionIndex::Grown(const CSession& session, size_t nFromEntry) {
  // A session still waiting is indexed whole once there are enough.
  if (!m_bActive || m_vecSessions.empty() || m_vecSessions.back() != &session) return;
  const uint32_t nSession = static_cast<uint32_t>(m_vecSessions.size() - 1);
  const std::vector<CDirectory::DirEntry>& vecEntries = session.GetDirectory().GetEntries();
  // When no new entries came in, nothing is done.
  if (nFromEntry >= vecEntries.size()) return;
  if (m_bIDRanges) {
    // A session without blocks held an empty range at the end of the one before.
    const bool bWasEmpty = nFromEntry == 0 && !session.GetDirectory().HasOwnBlock();
    // If the session had only an empty range, its IDs start the range afresh; otherwise they
    // extend it. A range {100,120} extended by IDs 121 to 130 becomes {100,130}.
    SIDRange range = bWasEmpty ? SIDRange{UINT32_MAX, 0} : m_vecIDRanges.back();
    for (size_t i = nFromEntry; i < vecEntries.size(); ++i)
      range = {std::min(range.nFirst, vecEntries[i].m_nUniqueID), std::max(range.nLast, vecEntries[i].m_nUniqueID)};
    // If the range now reaches into the previous session's range, IndexIDs names every entry, the
    // new ones included. The loop below names them again, which Name ignores because the number is
    // not lower.
    if (nSession > 0 && range.nFirst <= m_vecIDRanges[nSession - 1].nLast) IndexIDs();
    else m_vecIDRanges.back() = range;
  }
  for (size_t i = nFromEntry; i < vecEntries.size(); ++i) {
    if (!m_bIDRanges) m_tableByID.Name(vecEntries[i].m_nUniqueID, nSession);
    m_tableByKey.Name(DigestOf(CDirectory::KeyOf(vecEntries[i])), nSession);
  }
}

void CTamrel::CSessionIndex::RemoveLast(const CSession& session) noexcept {
  // A session that is still waiting was never numbered, so only the waiting list drops it.
  if (!m_vecWaiting.empty() && m_vecWaiting.back() == &session) {
    m_vecWaiting.pop_back();
    return;
  }
  if (m_vecSessions.empty() || m_vecSessions.back() != &session) return;
  m_vecSessions.pop_back();
  // Only the range is taken back; the table names stay, as the header explains.
  if (m_bIDRanges && !m_vecIDRanges.empty()) m_vecIDRanges.pop_back();
}

void CTamrel::CSessionIndex::IndexIDs() {
  // The switch is one way until Clear; the ranges are released.
  m_bIDRanges = false;
  m_vecIDRanges.clear();
  m_vecIDRanges.shrink_to_fit();
  // Sessions are named in rising order, so each ID ends up naming the first session that holds it.
  for (uint32_t nSession = 0; nSession < m_vecSessions.size(); ++nSession) {
    const CDirectory& directory = m_vecSessions[nSession]->GetDirectory();
    for (const CDirectory::DirEntry& entry : directory.GetEntries()) m_tableByID.Name(entry.m_nUniqueID, nSession);
    if (directory.HasOwnBlock()) m_tableByID.Name(directory.GetOwnID(), nSession);
  }
}

void CTamrel::CSessionIndex::Clear() noexcept {
  m_tableByID.Clear();
  // Clear returns to range mode and to the waiting state, so indexing restarts with the next
  // INDEXED_FROM added sessions.
  m_bIDRanges = true;
  m_vecIDRanges.clear();
  m_tableByKey.Clear();
  m_vecSessions.clear();
  m_vecWaiting.clear();
  m_bActive = false;
}

void CTamrel::CSessionIndex::Changed(const CSession& session, uint32_t nUniqueID, const CDirectory::DirEntry& entry) {
  // An inactive index has numbered no session yet, so there is nothing to update.
  if (!m_bActive) return;
  // Sessions are indexed in file order, so the place of a session is its rank by position.
  const auto it = std::find(m_vecSessions.begin(), m_vecSessions.end(), &session);
  // A session that is not indexed, such as the one being written, is ignored.
  if (it == m_vecSessions.end()) return;
  const uint32_t nSession = static_cast<uint32_t>(it - m_vecSessions.begin());
  if (m_bIDRanges) {
    // The new ID keeps the ranges apart only between the neighbours' ranges.
    const bool bFits = (nSession == 0 || m_vecIDRanges[nSession - 1].nLast < nUniqueID) &&
                       (nSession + 1 >= m_vecIDRanges.size() || nUniqueID < m_vecIDRanges[nSession + 1].nFirst);
    SIDRange& range = m_vecIDRanges[nSession];
    if (bFits) range = {std::min(range.nFirst, nUniqueID), std::max(range.nLast, nUniqueID)};
    else IndexIDs();
  }
  // Skipped right after IndexIDs, which has already named the session for the ID from its
  // directory.
  if (!m_bIDRanges) m_tableByID.Name(nUniqueID, nSession);
  m_tableByKey.Name(DigestOf(CDirectory::KeyOf(entry)), nSession);
}

const CTamrel::CSession* CTamrel::CSessionIndex::Find(uint32_t nUniqueID) const noexcept {
  if (m_bIDRanges) {
    // lower_bound finds the first range whose last ID is at least the ID asked for. With ranges
    // {1,9} and {10,20}, ID 15 gives session 1, and ID 0 lands on {1,9} and is refused because it
    // lies below 1.
    const auto it = std::lower_bound(m_vecIDRanges.begin(), m_vecIDRanges.end(), nUniqueID,
                                     [](const SIDRange& range, uint32_t nID) { return range.nLast < nID; });
    if (it == m_vecIDRanges.end() || nUniqueID < it->nFirst) return nullptr;
    return m_vecSessions[static_cast<size_t>(it - m_vecIDRanges.begin())];
  }
  const uint32_t nSession = m_tableByID.Find(nUniqueID);
  // NONE is never below the size, so it yields nullptr. So does a stale name whose session was
  // removed by RemoveLast.
  return nSession >= m_vecSessions.size() ? nullptr : m_vecSessions[nSession];
}

const CTamrel::CSession* CTamrel::CSessionIndex::Find(const CSearchOptions& exactKey) const noexcept {
  // A digest names the first session that holds some key with that digest, not necessarily this
  // one; callers check the directory.
  const uint32_t nSession = m_tableByKey.Find(DigestOf(CDirectory::KeyOf(exactKey)));
  return nSession >= m_vecSessions.size() ? nullptr : m_vecSessions[nSession];
}

}  // namespace Tamrel
