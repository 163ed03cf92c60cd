#include "inspect/ContainerCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "VUDA/VUDAZel/ZelConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/Directory.h"
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/SessionChecksumPass.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelConstants.h"
#include "ZRL/ZRLGeneric/InflateLimit.h"
#include "platform/FileSystem.h"

namespace ZENIT::PELIDOR {

using Tamrel::CTamrel;

namespace {

std::string SessionName(size_t nIndex, const CTamrel::CSession& session) {
  return "session " + std::to_string(nIndex + 1) + " at byte " + std::to_string(session.GetPosition());
}

std::string BlockName(const CTamrel::CDirectory::DirEntry& entry) {
  char szType[16];
  std::snprintf(szType, sizeof szType, "0x%03x", static_cast<unsigned>(entry.m_nType));
  return "block " + std::to_string(entry.m_nUniqueID) + " (type " + szType + ") at byte " +
         std::to_string(entry.m_nPosition);
}

// What a session's header and directory say of it; true when its checksum is to be compared.
bool CheckSessionState(size_t nIndex, const CTamrel::CSession& session, SContainerReport& report) {
  const std::string strSession = SessionName(nIndex, session);
  if (session.IsDamaged()) {
    report.vecDamage.push_back(strSession + ": its directory cannot be read; its blocks were found by scanning");
  } else if (!session.IsClean()) {
    report.vecDamage.push_back(session.HasChecksum()
                                   ? strSession + ": its length does not match where its directory ends"
                                   : strSession + ": its directory cannot be read, nor its blocks scanned");
  } else {
    return true;
  }
  return false;
}

// A deflated payload that readers cannot inflate within the block limit is handed to them as
// stored, which no record decoder accepts: damage, although its checksum holds. The stream is
// run through a scratch window, so the check costs the same memory whatever the block claims.
template <typename NameOf>
void CheckDeflated(const NameOf& Name, const ZRL::GENERIC::CBinary& binStored, std::vector<uint8_t>& vecScratch,
                   SContainerReport& report) {
  using ZRL::GENERIC::EInflateCheck;
  size_t nInflated = 0;
  const uint8_t* pStored = binStored.IsEmpty() ? nullptr : binStored.GetData();  // an empty one has none
  switch (ZRL::GENERIC::CheckInflate(pStored, binStored.GetSize(), Tamrel::BLOCK_INFLATED_MAX_SIZE, nInflated,
                                     vecScratch)) {
    case EInflateCheck::Complete:
      break;
    case EInflateCheck::Broken:
      report.vecDamage.push_back(Name() + ": its compressed contents do not inflate");
      break;
    case EInflateCheck::TooLarge:
      report.vecDamage.push_back(Name() + ": its compressed contents inflate to more than the " +
                                 std::to_string(Tamrel::BLOCK_INFLATED_MAX_SIZE) +
                                 " bytes a block may hold");
      break;
  }
}

// Checks the session's entries from nFirst to nEnd.
void CheckBlocks(size_t nIndex, const CTamrel::CSession& session, size_t nFirst, size_t nEnd,
                 std::vector<uint8_t>& vecScratch, SContainerReport& report) {
  const auto& vecEntries = session.GetDirectory().GetEntries();
  for (size_t i = nFirst; i < nEnd; ++i) {
    const CTamrel::CDirectory::DirEntry& entry = vecEntries[i];
    // A block's name is made only for a finding, not for each of a million blocks.
    const auto Name = [&] { return SessionName(nIndex, session) + ", " + BlockName(entry); };
    try {
      CTamrel::SDataBlock block;
      uint32_t nPosition = entry.m_nPosition;
      const bool bCompressed = session.ReadStoredBlock(nPosition, block);
      if (block.nUniqueID != entry.m_nUniqueID)
        report.vecDamage.push_back(Name() + ": another block lies there");
      else if (!block.bChecksumOK)
        report.vecDamage.push_back(Name() + ": its checksum does not match its contents");
      else if (bCompressed)
        CheckDeflated(Name, block.binData, vecScratch, report);
    } catch (const std::exception& e) {
      report.vecDamage.push_back(Name() + ": cannot be read: " + e.what());
    }
  }
}

void CheckFileChecksum(const CTamrel& tamrel, SContainerReport& report) {
  Tamrel::Md5Digest digestStored{};
  uint32_t nPosition = tamrel.GetEndOfSessions();
  if (nPosition == Tamrel::UNKNOWN_POSITION || !tamrel.ReadData(nPosition, digestStored.data(), Tamrel::CHECKSUM_SIZE))
    report.vecDamage.push_back("file checksum: missing");
  else if (digestStored != tamrel.ComputeFileChecksum())
    report.vecDamage.push_back("file checksum: does not match the sessions");
}

}  // namespace

// Where the check stands: the session it is in, and in it the checksum pass under way or the
// next block to read.
struct CContainerCheck::SState {
  std::unique_ptr<CTamrel> pTamrel;
  bool bReadBlocks = false;
  size_t nSession = 0;
  bool bSessionStarted = false;
  std::unique_ptr<CTamrel::CSession::CChecksumPass> pChecksumPass;
  size_t nNextBlock = 0;
  std::vector<uint8_t> vecInflateScratch;  // kept from block to block
  bool bDone = false;
};

CContainerCheck::CContainerCheck(const std::string& strDirectory, bool bReadBlocks) : m_pState(std::make_unique<SState>()) {
  // Joined as the reader joins it; shown as the file system spells it, where it exists.
  const std::string strFile = strDirectory + VUDA::READ::ZEL_PATH_SEPARATOR + VUDA::READ::ZEL_FILE_NAME;
  m_report.strFile = PLATFORM::ResolvePath(strFile).value_or(strFile);
  m_pState->bReadBlocks = bReadBlocks;
  try {
    m_pState->pTamrel = std::make_unique<CTamrel>(strFile, true);
  } catch (const std::exception& e) {
    m_report.strOpenError = e.what();
    m_pState->bDone = true;
    return;
  }
  m_report.bOpened = true;
  m_report.nSessions = m_pState->pTamrel->GetSessionCount();
}

CContainerCheck::~CContainerCheck() = default;

bool CContainerCheck::Step(size_t nBlocks) {
  SState& state = *m_pState;
  while (!state.bDone && nBlocks > 0) {
    const CTamrel& tamrel = *state.pTamrel;
    if (state.nSession == m_report.nSessions) {
      CheckFileChecksum(tamrel, m_report);
      // The container's own verdict covers what the parts above cannot show: a session chain
      // that breaks off, or a terminator that is not where it belongs.
      if (tamrel.IsCorrupt() && m_report.vecDamage.empty())
        m_report.vecDamage.push_back("sessions: they do not follow each other to the end of the file");
      // Let go of the container at once: a verification opens the analysis next, and the
      // directories of a million spectra are not to be held twice.
      state.pTamrel.reset();
      state.vecInflateScratch = {};
      state.bDone = true;
      break;
    }
    const CTamrel::CSession& session = tamrel.GetSession(state.nSession);
    const size_t nEntries = session.GetDirectory().GetEntryCount();
    if (!state.bSessionStarted) {
      state.bSessionStarted = true;
      m_report.nBlocks += nEntries;
      if (CheckSessionState(state.nSession, session, m_report))
        state.pChecksumPass = std::make_unique<CTamrel::CSession::CChecksumPass>(session);
    }
    if (state.pChecksumPass) {
      const size_t nStep = std::min(nBlocks, nEntries);
      nBlocks -= nStep;
      if (!state.pChecksumPass->Step(nStep)) continue;
      if (state.pChecksumPass->Final() != session.GetChecksum())
        m_report.vecDamage.push_back(SessionName(state.nSession, session) + ": its checksum does not match its blocks");
      state.pChecksumPass.reset();
      if (nBlocks == 0) break;
    }
    if (state.bReadBlocks && state.nNextBlock < nEntries) {
      const size_t nEnd = state.nNextBlock + std::min(nBlocks, nEntries - state.nNextBlock);
      CheckBlocks(state.nSession, session, state.nNextBlock, nEnd, state.vecInflateScratch, m_report);
      nBlocks -= nEnd - state.nNextBlock;
      state.nNextBlock = nEnd;
      if (state.nNextBlock < nEntries) continue;
    }
    ++state.nSession;
    state.bSessionStarted = false;
    state.nNextBlock = 0;
  }
  return state.bDone;
}

SContainerReport CheckContainer(const std::string& strDirectory, bool bReadBlocks) {
  CContainerCheck check(strDirectory, bReadBlocks);
  while (!check.Step(SIZE_MAX)) {
  }
  return check.Report();
}

}  // namespace ZENIT::PELIDOR
