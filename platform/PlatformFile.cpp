/*
 * Holds the parts of CPlatformFile that make no system call. The moves hand over the handle and
 * leave the source at -1 and position 0, so the source's destructor closes nothing. Seek only
 * computes and stores the cursor.
 */
#include "platform/PlatformFile.h"

#include <utility>

#include "platform/PlatformFileException.h"
#include "platform/SystemErrors.h"

namespace ZENIT::PLATFORM {

// The parts of CPlatformFile that need no system call; -1 is "no file" for a descriptor and for
// a Win32 handle alike.

CPlatformFile::~CPlatformFile() { Close(); }

CPlatformFile::CPlatformFile(CPlatformFile&& other) noexcept
    : m_strPath(std::move(other.m_strPath)),
      m_hFile(std::exchange(other.m_hFile, -1)),
      m_nPosition(std::exchange(other.m_nPosition, 0)) {}

CPlatformFile& CPlatformFile::operator=(CPlatformFile&& other) noexcept {
  // Without this check a self-move would close the very handle it is about to take.
  if (this != &other) {
    Close();
    m_strPath = std::move(other.m_strPath);
    m_hFile = std::exchange(other.m_hFile, -1);
    m_nPosition = std::exchange(other.m_nPosition, 0);
  }
  return *this;
}

// From position 10, Seek(-4, Current) gives 6, and Seek(-11, Current) throws. A target beyond the
// end is stored as it is.
uint64_t CPlatformFile::Seek(int64_t nOffset, ESeekFrom eFrom) {
  int64_t nBase = 0;
  if (eFrom == ESeekFrom::Current) nBase = static_cast<int64_t>(m_nPosition);
  if (eFrom == ESeekFrom::End) nBase = static_cast<int64_t>(GetLength());
  const int64_t nTarget = nBase + nOffset;
  if (nTarget < 0) throw CPlatformFileException(NegativeSeekError(), m_strPath, "Cannot seek in");
  m_nPosition = static_cast<uint64_t>(nTarget);
  return m_nPosition;
}

}  // namespace ZENIT::PLATFORM
