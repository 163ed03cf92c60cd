// CTamrel's file handle and what the container knows of its file: opening and releasing the
// handle, and noticing changes made by others.

#include "ZODS-Core/DataStorageService/Tamrel/ContainerList.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelDiagnostics.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelEnvironment.h"
#include "ZRL/ZRLGeneric/MFCException.h"
#include "platform/FileSystem.h"
#include "platform/PlatformFileException.h"

namespace Tamrel {

using ZENIT::PLATFORM::CLockHolder;
using ZENIT::PLATFORM::CPlatformFile;
using ZENIT::PLATFORM::CPlatformFileException;
using ZENIT::ZRL::GENERIC::FileStatus;

// noexcept, so it can run on paths that must not throw.
void CTamrel::Touch() const noexcept { m_nLastAccess.store(GetRuntimeSeconds()); }

void CTamrel::OpenHandle() const {
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  if (m_bFileOpen.load()) return;
  // At most one file is closed per open, and only once the count exceeds the limit.
  if (list.nOpenFiles > list.nOpenFileLimit) CloseOldestFile();
  try {
    // A read-only file on disk sets m_bReadOnly; nothing here clears it again.
    if (ZENIT::PLATFORM::GetFileInfoOrThrow(m_strPath).bReadOnly) m_bReadOnly = true;
    const bool bWrite = m_eAccess == EAccess::Writable && !m_bReadOnly;
    m_file.Open(m_strPath, bWrite ? CPlatformFile::EMode::ReadWrite : CPlatformFile::EMode::ReadShared);
  } catch (const CPlatformFileException& e) {
    // Platform file errors reach callers as CMFCException; the count and the access time change
    // only after a successful open.
    throw ZENIT::ZRL::GENERIC::CMFCException(&e, false, TAMREL_SOURCE_UNIT, __LINE__);
  }
  m_bFileOpen.store(true);
  ++list.nOpenFiles;
  Touch();
}

void CTamrel::CloseHandle() const noexcept {
  SContainerList& list = SContainerList::Get();
  CLockHolder hold(list.lock);
  if (!m_bFileOpen.load()) return;
  // The count drops only when a handle was open, so repeated calls leave it right.
  m_bFileOpen.store(false);
  m_file.Close();
  --list.nOpenFiles;
}

void CTamrel::EnsureOpen(bool bCheckChanged) const {
  if (m_bFileOpen.load()) return;
  CLockHolder hold(SContainerList::Get().lock);
  // Checked again under the lock, because another thread may have opened the handle between the
  // first check and the lock.
  if (m_bFileOpen.load()) return;
  // Readers cope with a file that grew meanwhile; a writer must not append to a file it no
  // longer knows.
  if (bCheckChanged && WasChangedWithoutUs()) Throw(TAMREL_ERR_CHANGED_ON_DISK, "", __LINE__);
  OpenHandle();
}

bool CTamrel::CloseFile() {
  CLockHolder hold(SContainerList::Get().lock);
  if (!m_bFileOpen.load()) return true;
  const CTryExclusiveUse use(m_lock);
  // A container in use by another thread is left open and false is returned; a closed one gives
  // true at once.
  if (!use) return false;
  // Taken before FinishWriting and CloseHandle, so the status is recorded after any write this
  // object may have made.
  const bool bMayHaveWritten = IsWritable() && !m_bReadOnly;
  FinishWriting();
  CloseHandle();
  // Some file systems date the last writes only when the handle goes.
  if (bMayHaveWritten) RecordFileStatus("CTamrel::CloseFile");
  return true;
}

void CTamrel::FinishWriting() {
  if (m_pWriteSession != nullptr) CloseWriteSession();
  if (m_bHeaderDirty) WriteFileHeader();
}

void CTamrel::RecordFileStatus(const char* pszWho) const {
  CLockHolder hold(SContainerList::Get().lock);
  try {
    m_lastStatus = ZENIT::ZRL::GENERIC::GetFileStatus(m_strPath);
  } catch (const CPlatformFileException&) {
    LogProblem(std::string(pszWho) + ": MFC-Exception while stat file " + m_strPath);
    // A failed stat leaves a default-constructed status rather than the old one.
    m_lastStatus = FileStatus();
  } catch (...) {
    m_lastStatus = FileStatus();
  }
}

bool CTamrel::WasChangedWithoutUs() const {
  static constexpr const char* NAME = "CTamrel::WasChangedWithoutUs";
  CLockHolder hold(SContainerList::Get().lock);
  FileStatus current;
  try {
    if (!ZENIT::ZRL::GENERIC::IsFilePath(m_strPath)) {
      m_lastStatus = FileStatus();
      LogInformation(std::string(NAME) + ": " + m_strPath + " does not exist - clearing cache-entry - returning true");
      // A missing file counts as changed, and its recorded status is reset.
      return true;
    }
    current = ZENIT::ZRL::GENERIC::GetFileStatus(m_strPath);
  } catch (const CPlatformFileException& e) {
    LogProblem(std::string(NAME) + ": Error " + e.GetErrorMessage() + " while stating file " + m_strPath);
    // After a platform error, it counts as changed only when the path is no longer a file.
    return !ZENIT::ZRL::GENERIC::IsFilePath(m_strPath);
  } catch (...) {
    LogProblem(std::string(NAME) + ": Exception stating file " + m_strPath);
    return true;
  }
  // A status without m_bValid becomes the baseline, and the file counts as unchanged.
  if (!m_lastStatus.m_bValid) {
    m_lastStatus = current;
    return false;
  }
  if (current == m_lastStatus) return false;
  FileStatus knownButReadOnly = m_lastStatus;
  knownButReadOnly.m_bReadOnly = current.m_bReadOnly;
  // Only while the handle is open may the read-only flag alone differ: if it is the only
  // difference, m_bReadOnly follows it but stays set for a corrupt file.
  if (m_bFileOpen.load() && knownButReadOnly == current) {
    // The file was protected or released while we hold it open; that alone changes no byte.
    m_bReadOnly = current.m_bReadOnly || m_bCorrupt;
    m_lastStatus = current;
    return false;
  }
  LogProblem(std::string(NAME) + ": File " + m_strPath + " was changed. " + "Should be: " +
             m_lastStatus.ToString() + "is:        " + current.ToString());
  // The baseline is kept, so later calls keep reporting the change.
  return true;
}

}  // namespace Tamrel
