/*
 * Implements CPlatformFile on a POSIX descriptor kept in m_hFile, where -1 means closed. Open
 * resolves the path without regard to case and refuses directories. Reads take an explicit offset
 * through pread, while writes go through pwrite at m_nPosition, which each Write advances. Errors
 * throw CPlatformFileException naming the path the caller gave.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/PlatformFile.h"
#include "platform/PlatformFileException.h"

namespace ZENIT::PLATFORM {

namespace {

int Descriptor(intptr_t hFile) { return static_cast<int>(hFile); }

// The path to create: the directory part resolved without regard to case, the name as given.
std::string CreationPath(const std::string& strPath) {
  std::string s = strPath;
  for (char& c : s)
    if (c == '\\') c = '/';
  const size_t nSlash = s.rfind('/');
  if (nSlash == std::string::npos || nSlash == 0) return s;
  const auto dir = ResolvePath(s.substr(0, nSlash));
  return dir ? *dir + s.substr(nSlash) : s;
}

}  // namespace

void CPlatformFile::Open(const std::string& strPath, EMode eMode) {
  // Any earlier descriptor is closed first, so if the new open fails the object stays closed.
  Close();
  std::string strOsPath;
  // O_CLOEXEC keeps the descriptor out of programs started with posix_spawnp.
  int nFlags = O_CLOEXEC;
  switch (eMode) {
    case EMode::ReadShared:
      nFlags |= O_RDONLY;
      // An unresolved path is tried as given, so the errno reported comes from open.
      strOsPath = ResolvePath(strPath).value_or(strPath);
      break;
    case EMode::ReadWrite:
      nFlags |= O_RDWR;
      strOsPath = ResolvePath(strPath).value_or(strPath);
      break;
    case EMode::Create:
      // Truncates an existing file; a new one gets mode 0644, narrowed by the umask.
      nFlags |= O_RDWR | O_CREAT | O_TRUNC;
      strOsPath = CreationPath(strPath);
      break;
  }
  int fd;
  // Retried when a signal interrupts it, which can happen because stop signals are caught without
  // SA_RESTART.
  do {
    fd = ::open(strOsPath.c_str(), nFlags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw CPlatformFileException(errno, strPath, "Cannot open");
  struct stat st {};
  // Opening a directory read-only succeeds on POSIX, so it is refused here as EISDIR.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw CPlatformFileException(EISDIR, strPath, "Cannot open");
  }
  m_hFile = fd;
  m_strPath = strPath;
  m_nPosition = 0;
}

void CPlatformFile::Close() noexcept {
  if (m_hFile >= 0) ::close(Descriptor(m_hFile));
  m_hFile = -1;
  m_nPosition = 0;
}

bool CPlatformFile::IsOpen() const noexcept { return m_hFile >= 0; }

// Returns fewer than n bytes only at end of file; a short pread goes on at the next offset.
// m_nPosition does not move.
size_t CPlatformFile::ReadAt(uint64_t nPosition, void* pDest, size_t n) const {
  if (!IsOpen()) throw CPlatformFileException(EBADF, m_strPath, "Cannot read");
  size_t nDone = 0;
  auto* pBytes = static_cast<char*>(pDest);
  while (nDone < n) {
    const ssize_t nRead = ::pread(Descriptor(m_hFile), pBytes + nDone, n - nDone, static_cast<off_t>(nPosition + nDone));
    if (nRead < 0) {
      if (errno == EINTR) continue;
      throw CPlatformFileException(errno, m_strPath, "Cannot read");
    }
    if (nRead == 0) break;
    nDone += static_cast<size_t>(nRead);
  }
  return nDone;
}

void CPlatformFile::Write(const void* pSrc, size_t n) {
  if (!IsOpen()) throw CPlatformFileException(EBADF, m_strPath, "Cannot write");
  size_t nDone = 0;
  const auto* pBytes = static_cast<const char*>(pSrc);
  while (nDone < n) {
    // Writes at m_nPosition, not the descriptor's offset, so reads at other positions never
    // disturb it.
    const ssize_t nWritten = ::pwrite(Descriptor(m_hFile), pBytes + nDone, n - nDone, static_cast<off_t>(m_nPosition + nDone));
    if (nWritten < 0) {
      if (errno == EINTR) continue;
      throw CPlatformFileException(errno, m_strPath, "Cannot write");
    }
    // pwrite may write less than asked, so the loop goes on until all n bytes are out.
    nDone += static_cast<size_t>(nWritten);
  }
  // The position moves only after every byte is written. A throw leaves it unchanged, though part
  // of the data may already be in the file.
  m_nPosition += n;
}

// A closed file is not flushed. EINVAL, which fdatasync gives for files that cannot be synced, is
// not an error.
void CPlatformFile::Flush() {
  // Writes are unbuffered in this process, so other processes see them at once; flushing asks
  // the system to put them on the disk as well.
  if (IsOpen() && ::fdatasync(Descriptor(m_hFile)) != 0 && errno != EINVAL)
    throw CPlatformFileException(errno, m_strPath, "Cannot flush");
}

void CPlatformFile::SetLength(uint64_t nLength) {
  // A closed file reports EBADF, and errno is read only when the call really ran.
  if (!IsOpen() || ::ftruncate(Descriptor(m_hFile), static_cast<off_t>(nLength)) != 0)
    throw CPlatformFileException(IsOpen() ? errno : EBADF, m_strPath, "Cannot set the length of");
}

// The length comes from fstat, so it includes writes by other processes and can differ from
// m_nPosition.
uint64_t CPlatformFile::GetLength() const {
  struct stat st {};
  if (!IsOpen() || ::fstat(Descriptor(m_hFile), &st) != 0)
    throw CPlatformFileException(IsOpen() ? errno : EBADF, m_strPath, "Cannot get the length of");
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace ZENIT::PLATFORM
