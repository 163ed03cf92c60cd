#pragma once
// An open file. Reading opens share the file with writers (an acquisition may be appending),
// and all reads are positioned: the object keeps no cursor that reads depend on, so several
// threads may read one file at once. Writes go through the cursor (Seek/Write), which only the
// tools and tests that create containers use. Failures throw CPlatformFileException.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZENIT::PLATFORM {

class CPlatformFile {
public:
  enum class EMode {
    ReadShared,  // read only; others may read, write and append meanwhile
    ReadWrite,   // existing file, read and write
    Create       // create or truncate, read and write
  };
  enum class ESeekFrom { Begin, Current, End };

  CPlatformFile() = default;
  CPlatformFile(const std::string& strPath, EMode eMode) { Open(strPath, eMode); }
  ~CPlatformFile();
  CPlatformFile(const CPlatformFile&) = delete;
  CPlatformFile& operator=(const CPlatformFile&) = delete;
  CPlatformFile(CPlatformFile&& other) noexcept;
  CPlatformFile& operator=(CPlatformFile&& other) noexcept;

  // The path is resolved as ResolvePath does (separators, letter case) except for Create,
  // which resolves the directory part only.
  void Open(const std::string& strPath, EMode eMode);
  void Close() noexcept;
  bool IsOpen() const noexcept;
  const std::string& GetPath() const noexcept { return m_strPath; }

  // Reads up to n bytes at the position; returns the number read (short only at end of file).
  size_t ReadAt(uint64_t nPosition, void* pDest, size_t n) const;

  // Cursor operations for writing.
  uint64_t Seek(int64_t nOffset, ESeekFrom eFrom);
  uint64_t GetPosition() const noexcept { return m_nPosition; }
  void Write(const void* pSrc, size_t n);  // writes all n bytes at the cursor and advances it
  void Flush();
  void SetLength(uint64_t nLength);

  uint64_t GetLength() const;

private:
  std::string m_strPath;
  intptr_t m_hFile = -1;  // a POSIX descriptor or a Win32 HANDLE value
  uint64_t m_nPosition = 0;
};

}  // namespace ZENIT::PLATFORM
