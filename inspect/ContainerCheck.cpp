#include "inspect/ContainerCheck.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "VUDA/VUDAZel/ZelConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/Directory.h"
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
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

void CheckSession(size_t nIndex, const CTamrel::CSession& session, SContainerReport& report) {
  const std::string strSession = SessionName(nIndex, session);
  if (session.IsDamaged()) {
    report.vecDamage.push_back(strSession + ": its directory cannot be read; its blocks were found by scanning");
  } else if (!session.IsClean()) {
    report.vecDamage.push_back(session.HasChecksum()
                                   ? strSession + ": its length does not match where its directory ends"
                                   : strSession + ": its directory cannot be read, nor its blocks scanned");
  } else if (session.ComputeSessionChecksum() != session.GetChecksum()) {
    report.vecDamage.push_back(strSession + ": its checksum does not match its blocks");
  }
}

// A deflated payload that readers cannot inflate within the block limit is handed to them as
// stored, which no record decoder accepts: damage, although its checksum holds. The stream is
// run through a scratch window, so the check costs the same memory whatever the block claims.
template <typename NameOf>
void CheckDeflated(const NameOf& Name, const ZRL::GENERIC::CBinary& binStored, SContainerReport& report) {
  using ZRL::GENERIC::EInflateCheck;
  size_t nInflated = 0;
  const uint8_t* pStored = binStored.IsEmpty() ? nullptr : binStored.GetData();  // an empty one has none
  switch (ZRL::GENERIC::CheckInflate(pStored, binStored.GetSize(), Tamrel::BLOCK_INFLATED_MAX_SIZE, nInflated)) {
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

void CheckBlocks(size_t nIndex, const CTamrel::CSession& session, SContainerReport& report) {
  // A block's name is made only for a finding, not for each of a million blocks.
  for (const CTamrel::CDirectory::DirEntry& entry : session.GetDirectory().GetEntries()) {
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
        CheckDeflated(Name, block.binData, report);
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

SContainerReport CheckContainer(const std::string& strDirectory, bool bReadBlocks) {
  SContainerReport report;
  // Joined as the reader joins it; shown as the file system spells it, where it exists.
  const std::string strFile = strDirectory + VUDA::READ::ZEL_PATH_SEPARATOR + VUDA::READ::ZEL_FILE_NAME;
  report.strFile = PLATFORM::ResolvePath(strFile).value_or(strFile);
  std::unique_ptr<CTamrel> pTamrel;
  try {
    pTamrel = std::make_unique<CTamrel>(strFile, true);
  } catch (const std::exception& e) {
    report.strOpenError = e.what();
    return report;
  }
  report.bOpened = true;
  report.nSessions = pTamrel->GetSessionCount();
  for (size_t i = 0; i < report.nSessions; ++i) {
    const CTamrel::CSession& session = pTamrel->GetSession(i);
    report.nBlocks += session.GetDirectory().GetEntryCount();
    CheckSession(i, session, report);
    if (bReadBlocks) CheckBlocks(i, session, report);
  }
  CheckFileChecksum(*pTamrel, report);
  // The container's own verdict covers what the parts above cannot show: a session chain that
  // breaks off, or a terminator that is not where it belongs.
  if (pTamrel->IsCorrupt() && report.vecDamage.empty())
    report.vecDamage.push_back("sessions: they do not follow each other to the end of the file");
  return report;
}

}  // namespace ZENIT::PELIDOR
