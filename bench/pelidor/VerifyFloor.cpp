// The floor under `pelidor verify`: every block of the container read, its MD5 checked and its
// compressed payload inflated, with nothing else (no names, no reports, no second pass). Prints
// the seconds it took and the blocks it read, for bench/pelidor/scale.sh to set verify against.
// Usage: verify_floor <analysis directory>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "ZODS-Core/DataStorageService/Tamrel/Directory.h"
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "platform/Md5.h"

namespace {

using ZENIT::ZRL::GENERIC::CBinary;

// One block: header, stored payload and checksum in two reads, the MD5 compared, the payload
// inflated when stored deflated. False on any failure.
bool ReadBlock(const Tamrel::CTamrel& tamrel, uint32_t nPosition, CBinary& binBlock, CBinary& binPayload,
               CBinary& binInflated) {
  uint8_t arrHeader[Tamrel::BLOCK_HEADER_SIZE];
  if (!tamrel.ReadData(nPosition, arrHeader, Tamrel::BLOCK_HEADER_SIZE)) return false;
  Tamrel::SBlockHeader header;
  header.DecodeFrom(arrHeader);
  if (!header.HasBlockMagic()) return false;
  const size_t nChecked = Tamrel::BLOCK_HEADER_SIZE + size_t{header.nStoredLength};
  binBlock.Resize(nChecked + Tamrel::CHECKSUM_SIZE);
  std::copy(arrHeader, arrHeader + Tamrel::BLOCK_HEADER_SIZE, binBlock.GetData());
  if (!tamrel.ReadData(nPosition, binBlock.GetData() + Tamrel::BLOCK_HEADER_SIZE,
                       header.nStoredLength + Tamrel::CHECKSUM_SIZE))
    return false;
  const Tamrel::Md5Digest digest = ZENIT::PLATFORM::CMd5::Digest(binBlock.GetData(), nChecked);
  if (!std::equal(digest.begin(), digest.end(), binBlock.GetData() + nChecked)) return false;
  if (!header.IsCompressed()) return true;
  binPayload.Assign(binBlock.GetData() + Tamrel::BLOCK_HEADER_SIZE, header.nStoredLength);
  return binPayload.Uncompress(binInflated);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: verify_floor <analysis directory>\n");
    return 2;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const Tamrel::CTamrel tamrel(std::string(argv[1]) + "/analysis.zel", true);
    CBinary binBlock, binPayload, binInflated;
    size_t nBlocks = 0, nBad = 0;
    for (size_t i = 0; i < tamrel.GetSessionCount(); ++i) {
      for (const auto& entry : tamrel.GetSession(i).GetDirectory().GetEntries()) {
        ++nBlocks;
        if (!ReadBlock(tamrel, entry.m_nPosition, binBlock, binPayload, binInflated)) ++nBad;
      }
    }
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %zu %zu\n", dSeconds, nBlocks, nBad);
    return nBad == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "verify_floor: %s\n", e.what());
    return 1;
  }
}
