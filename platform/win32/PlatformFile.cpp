#include <windows.h>

#include <algorithm>

#include "platform/PlatformFile.h"
#include "platform/PlatformFileException.h"
#include "platform/win32/WideText.h"

namespace ZENIT::PLATFORM {

namespace {

constexpr intptr_t kNoFile = -1;  // INVALID_HANDLE_VALUE

HANDLE Handle(intptr_t hFile) { return reinterpret_cast<HANDLE>(hFile); }

// Every handle shares the file fully: readers must not keep a writer from appending, a writer
// must not keep readers out, and neither may stop the file from being renamed or deleted.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The calls take 32-bit lengths.
constexpr DWORD kMaxPiece = 1u << 30;

OVERLAPPED At(uint64_t nPosition) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(nPosition);
  overlapped.OffsetHigh = static_cast<DWORD>(nPosition >> 32);
  return overlapped;
}

}  // namespace

void CPlatformFile::Open(const std::string& strPath, EMode eMode) {
  Close();
  DWORD nAccess = GENERIC_READ;
  DWORD nDisposition = OPEN_EXISTING;
  if (eMode == EMode::ReadWrite) nAccess |= GENERIC_WRITE;
  if (eMode == EMode::Create) {
    nAccess |= GENERIC_WRITE;
    nDisposition = CREATE_ALWAYS;
  }
  // Letter case needs no resolving here: the file system ignores it.
  const std::wstring strWide = ToWidePath(strPath);
  HANDLE h = ::CreateFileW(strWide.c_str(), nAccess, kShareAll, nullptr, nDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw CPlatformFileException(static_cast<int>(::GetLastError()), strPath, "Cannot open");
  // Device names ("CON", "NUL") and pipes open as well, but have no positions to read at.
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    throw CPlatformFileException(ERROR_INVALID_FUNCTION, strPath, "Cannot open");
  }
  m_hFile = reinterpret_cast<intptr_t>(h);
  m_strPath = strPath;
  m_nPosition = 0;
}

void CPlatformFile::Close() noexcept {
  if (IsOpen()) ::CloseHandle(Handle(m_hFile));
  m_hFile = kNoFile;
  m_nPosition = 0;
}

bool CPlatformFile::IsOpen() const noexcept { return m_hFile != kNoFile; }

size_t CPlatformFile::ReadAt(uint64_t nPosition, void* pDest, size_t n) const {
  if (!IsOpen()) throw CPlatformFileException(ERROR_INVALID_HANDLE, m_strPath, "Cannot read");
  size_t nDone = 0;
  auto* pBytes = static_cast<char*>(pDest);
  while (nDone < n) {
    // The offset travels with each call, so reads share no file pointer and may run in parallel.
    OVERLAPPED overlapped = At(nPosition + nDone);
    const DWORD nWant = static_cast<DWORD>(std::min<size_t>(n - nDone, kMaxPiece));
    DWORD nRead = 0;
    if (!::ReadFile(Handle(m_hFile), pBytes + nDone, nWant, &nRead, &overlapped)) {
      const DWORD nError = ::GetLastError();
      if (nError == ERROR_HANDLE_EOF) break;
      throw CPlatformFileException(static_cast<int>(nError), m_strPath, "Cannot read");
    }
    if (nRead == 0) break;
    nDone += nRead;
  }
  return nDone;
}

void CPlatformFile::Write(const void* pSrc, size_t n) {
  if (!IsOpen()) throw CPlatformFileException(ERROR_INVALID_HANDLE, m_strPath, "Cannot write");
  size_t nDone = 0;
  const auto* pBytes = static_cast<const char*>(pSrc);
  while (nDone < n) {
    OVERLAPPED overlapped = At(m_nPosition + nDone);
    const DWORD nWant = static_cast<DWORD>(std::min<size_t>(n - nDone, kMaxPiece));
    DWORD nWritten = 0;
    if (!::WriteFile(Handle(m_hFile), pBytes + nDone, nWant, &nWritten, &overlapped))
      throw CPlatformFileException(static_cast<int>(::GetLastError()), m_strPath, "Cannot write");
    nDone += nWritten;
  }
  m_nPosition += n;
}

void CPlatformFile::Flush() {
  // Writes are unbuffered in this process, so other processes see them at once; flushing asks
  // the system to put them on the disk as well.
  if (IsOpen() && !::FlushFileBuffers(Handle(m_hFile)))
    throw CPlatformFileException(static_cast<int>(::GetLastError()), m_strPath, "Cannot flush");
}

void CPlatformFile::SetLength(uint64_t nLength) {
  if (!IsOpen()) throw CPlatformFileException(ERROR_INVALID_HANDLE, m_strPath, "Cannot set the length of");
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(nLength);
  if (!::SetFileInformationByHandle(Handle(m_hFile), FileEndOfFileInfo, &end, sizeof end))
    throw CPlatformFileException(static_cast<int>(::GetLastError()), m_strPath, "Cannot set the length of");
}

uint64_t CPlatformFile::GetLength() const {
  LARGE_INTEGER size{};
  if (!IsOpen()) throw CPlatformFileException(ERROR_INVALID_HANDLE, m_strPath, "Cannot get the length of");
  if (!::GetFileSizeEx(Handle(m_hFile), &size))
    throw CPlatformFileException(static_cast<int>(::GetLastError()), m_strPath, "Cannot get the length of");
  return static_cast<uint64_t>(size.QuadPart);
}

}  // namespace ZENIT::PLATFORM
