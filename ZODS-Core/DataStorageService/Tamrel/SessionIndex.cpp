#include "ZODS-Core/DataStorageService/Tamrel/SessionIndex.h"

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"

namespace Tamrel {

template <typename Map, typename Key>
void CTamrel::CSessionIndex::Name(Map& map, const Key& key, const CSession& session) {
  const auto [it, bAdded] = map.emplace(key, &session);
  if (!bAdded && session.GetPosition() < it->second->GetPosition()) it->second = &session;
}

void CTamrel::CSessionIndex::Add(const CSession& session) {
  if (m_bActive) {
    Index(session);
    return;
  }
  m_vecWaiting.push_back(&session);
  if (m_vecWaiting.size() < INDEXED_FROM) return;
  for (const CSession* pSession : m_vecWaiting) Index(*pSession);
  m_vecWaiting.clear();
  m_bActive = true;
}

void CTamrel::CSessionIndex::Index(const CSession& session) {
  const CDirectory& directory = session.GetDirectory();
  for (const CDirectory::DirEntry& entry : directory.GetEntries()) {
    m_mapByID.emplace(entry.m_nUniqueID, &session);
    m_mapByKey.emplace(CDirectory::KeyOf(entry), &session);
  }
  // The directory's own block is found by its ID too.
  if (directory.HasOwnBlock()) m_mapByID.emplace(directory.GetOwnID(), &session);
}

void CTamrel::CSessionIndex::Clear() noexcept {
  m_mapByID.clear();
  m_mapByKey.clear();
  m_vecWaiting.clear();
  m_bActive = false;
}

void CTamrel::CSessionIndex::Changed(const CSession& session, uint32_t nUniqueID, const CDirectory::DirEntry& entry) {
  if (!m_bActive) return;
  Name(m_mapByID, nUniqueID, session);
  Name(m_mapByKey, CDirectory::KeyOf(entry), session);
}

const CTamrel::CSession* CTamrel::CSessionIndex::Find(uint32_t nUniqueID) const noexcept {
  const auto it = m_mapByID.find(nUniqueID);
  return it == m_mapByID.end() ? nullptr : it->second;
}

const CTamrel::CSession* CTamrel::CSessionIndex::Find(const CSearchOptions& exactKey) const noexcept {
  const auto it = m_mapByKey.find(CDirectory::KeyOf(exactKey));
  return it == m_mapByKey.end() ? nullptr : it->second;
}

}  // namespace Tamrel
