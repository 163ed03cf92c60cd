#include "tests/fuzz/ChecksumRepair.h"

#include "ZODS-Core/DataStorageService/Tamrel/DataBlockTypes.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelConstants.h"
#include "ZRL/ZRLGeneric/Coding.h"
#include "platform/Md5.h"

namespace ZENIT::FUZZ {

using PLATFORM::CMd5;
using PLATFORM::Md5Digest;
using ZRL::GENERIC::DecodeFixed32;

namespace {

void Store(uint8_t* pAt, const Md5Digest& digest) {
  for (size_t i = 0; i < digest.size(); ++i) pAt[i] = digest[i];
}

// Repairs the blocks of the session at nSession, up to and including its directory block, and
// stores the session checksum after the directory. Returns false when the session's framing
// breaks before its directory, so that its checksum has no place to go.
bool RepairSession(uint8_t* pData, uint64_t nSession, uint64_t nSessionEnd, CMd5& fileMd5) {
  CMd5 sessionMd5;
  uint64_t nPos = nSession + Tamrel::SESSION_HEADER_SIZE;
  while (nPos + Tamrel::BLOCK_FRAME_SIZE <= nSessionEnd) {
    const uint32_t nMagic = DecodeFixed32(pData + nPos);
    if (nMagic != Tamrel::BLOCK_MAGIC_PLAIN && nMagic != Tamrel::BLOCK_MAGIC_COMPRESSED) return false;
    const uint64_t nStored = DecodeFixed32(pData + nPos + 4);
    const uint64_t nSlack = DecodeFixed32(pData + nPos + 8);
    const int32_t nType = static_cast<int32_t>(DecodeFixed32(pData + nPos + 12));
    if (nPos + Tamrel::BLOCK_FRAME_SIZE + nStored > nSessionEnd) return false;
    uint8_t* pChecksum = pData + nPos + Tamrel::BLOCK_HEADER_SIZE + nStored;
    Store(pChecksum, CMd5::Digest(pData + nPos, Tamrel::BLOCK_HEADER_SIZE + nStored));
    nPos += Tamrel::BLOCK_FRAME_SIZE + nStored + nSlack;
    if (nType == Tamrel::DATABLOCK_CONTENTS) {
      // The reader keeps a stored session checksum as it is and feeds it to the file checksum,
      // so blocks in file order give one that is consistent with the file checksum even where a
      // mutated directory lists them in another order.
      if (nPos + Tamrel::CHECKSUM_SIZE > nSessionEnd) return false;
      const Md5Digest digest = sessionMd5.Final();
      Store(pData + nPos, digest);
      fileMd5.Update(digest.data(), digest.size());
      return true;
    }
    sessionMd5.Update(pChecksum, Tamrel::CHECKSUM_SIZE);
  }
  return false;
}

}  // namespace

void RepairChecksums(uint8_t* pData, size_t nSize) {
  if (nSize < Tamrel::MIN_SIZED_FILE) return;
  const uint64_t nEnd = nSize - Tamrel::CHECKSUM_SIZE;  // the file checksum's place
  CMd5 fileMd5;
  uint64_t nPos = Tamrel::FILE_HEADER_SIZE;
  while (nPos + Tamrel::SESSION_HEADER_SIZE <= nEnd) {
    if (DecodeFixed32(pData + nPos) != Tamrel::SESSION_MAGIC) break;
    const uint64_t nLength = DecodeFixed32(pData + nPos + 4);
    // A session still being written (length 0) runs to the end of the sessions.
    const bool bKnownLength = nLength != 0 && nPos + nLength <= nEnd;
    const uint64_t nSessionEnd = bKnownLength ? nPos + nLength : nEnd;
    if (!RepairSession(pData, nPos, nSessionEnd, fileMd5) || !bKnownLength) break;
    nPos += nLength + Tamrel::SESSION_TERMINATOR_SIZE;
  }
  Store(pData + nEnd, fileMd5.Final());
}

}  // namespace ZENIT::FUZZ
