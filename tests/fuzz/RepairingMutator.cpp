// libFuzzer's own mutations, followed by a repair of every checksum, for the targets whose input
// is a whole container: without it nearly every mutant fails its block checksum and the decoders
// behind the container never see damaged records.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/ChecksumRepair.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* pData, size_t nSize, size_t nMaxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* pData, size_t nSize, size_t nMaxSize, unsigned int /*nSeed*/) {
  const size_t nNewSize = LLVMFuzzerMutate(pData, nSize, nMaxSize);
  ZENIT::FUZZ::RepairChecksums(pData, nNewSize);
  return nNewSize;
}
