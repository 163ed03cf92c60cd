#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Sha1.h"

namespace ZENIT::EXPORT {

// One output file, written front to back. The bytes go to "<path>.part" first and replace the
// path only on Commit, so a conversion that fails leaves no truncated file behind and no earlier
// file of that name damaged; an object destroyed without Commit removes its partial file.
// With gzip the file is a gzip stream of the content; positions and the running SHA-1 always
// refer to the content as written, before compression. Failures throw std::runtime_error naming
// the path.
class COutputFile {
public:
  COutputFile(const std::string& strPath, bool bGzip);
  ~COutputFile();
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  void Write(std::string_view svBytes);
  // Bytes of content written so far: the offset the next Write starts at.
  uint64_t GetPosition() const noexcept { return m_nPosition; }

  // Starts a SHA-1 over everything written from here on (call it before the first Write to
  // cover the whole file).
  void StartChecksum();
  // The SHA-1 of the content since StartChecksum, as 40 lowercase hex digits.
  std::string ChecksumSoFar();

  // Flushes and closes the file and moves it to its path.
  void Commit();

  const std::string& GetPath() const noexcept { return m_strPath; }

private:
  void Drain();
  [[noreturn]] void Fail(const std::string& strWhat) const;
  void CloseQuietly() noexcept;

  std::string m_strPath;
  std::string m_strPartialPath;
  bool m_bGzip;
  std::FILE* m_pFile = nullptr;
  void* m_pGzFile = nullptr;  // zlib's gzFile, kept opaque so that zlib.h stays out of this header
  std::string m_strBuffer;
  uint64_t m_nPosition = 0;
  std::unique_ptr<PLATFORM::CSha1> m_pSha1;
  bool m_bCommitted = false;
};

}  // namespace ZENIT::EXPORT
