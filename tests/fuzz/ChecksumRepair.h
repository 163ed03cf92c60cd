#pragma once
// Makes a damaged container's checksums agree with its bytes again, so that a fuzzer's mutations
// reach the record and payload decoders instead of stopping at a checksum mismatch.

#include <cstddef>
#include <cstdint>

namespace ZENIT::FUZZ {

// Walks the container in place: every block checksum is recomputed over its header and stored
// payload, every session checksum over the session's block checksums, and the file checksum over
// the session checksums. The walk follows the framing as far as it holds together (magic words,
// lengths that stay inside the buffer) and leaves everything after the first break as it is.
void RepairChecksums(uint8_t* pData, size_t nSize);

}  // namespace ZENIT::FUZZ
