#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "platform/Md5.h"

namespace Tamrel {

// A session's checksum (MD5 over the stored checksums of its directory's entries, in entry
// order) computed a number of entries at a time: a check that must get back to its caller
// between steps (the browser's worker, whose file reads are freed only between calls) goes on
// where it stopped. ComputeSessionChecksum is one pass over all entries.
class CTamrel::CSession::CChecksumPass {
public:
  explicit CChecksumPass(const CSession& session);

  // Adds up to nEntries more entries; true when every entry is in.
  bool Step(size_t nEntries);
  // The checksum; all zero when a block could not be loaded.
  Md5Digest Final();

private:
  bool Fetch(uint64_t nAt, size_t n, uint8_t* pDst);

  const CSession& m_session;
  ZENIT::PLATFORM::CMd5 m_md5;
  std::vector<uint8_t> m_vecWindow;
  uint64_t m_nWindowAt = 0;
  size_t m_nWindowLength = 0;
  uint64_t m_nBudget;
  size_t m_nNext = 0;
  bool m_bFailed = false;
};

}  // namespace Tamrel
