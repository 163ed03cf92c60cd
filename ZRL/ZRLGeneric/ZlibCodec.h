#pragma once
// Whole-buffer compression in the zlib format (RFC 1950: a DEFLATE stream with its header and
// Adler-32 trailer), the one format we read in containers and write everywhere. The build links
// one of two implementations, with the same results and the same refusals: libdeflate where it
// is available (faster, whole-buffer only), zlib's streaming interface otherwise. Compressed
// bytes may differ between them; what they inflate to never does. Safe on any thread: each
// thread keeps its own compressor state.

#include <cstddef>
#include <cstdint>

namespace ZENIT::ZRL::GENERIC {

class CBinary;

// The name of the implementation linked in ("libdeflate" or "zlib"), for reports and benchmarks.
const char* ZlibCodecName() noexcept;

// The most bytes ZlibDeflate may produce for nSource input bytes.
size_t ZlibDeflateBound(size_t nSource) noexcept;

// Deflates nSource bytes at nLevel (zlib's scale: 0 stores, 1 fastest ... 9 smallest, -1 the
// default) into pTarget, which has room for nCapacity bytes (ZlibDeflateBound is always enough).
// Returns the size written, or 0 when the output does not fit or the compressor cannot be made.
size_t ZlibDeflate(const uint8_t* pSource, size_t nSource, int nLevel, uint8_t* pTarget,
                   size_t nCapacity) noexcept;

// Inflates the stream at the start of the nSource bytes into result (replacing its content);
// bytes after the end of the stream are not part of it. False, with result's content undefined,
// for a bad or truncated stream, one that needs a preset dictionary, or one that would inflate to
// more than nMaxOutput bytes. May throw what CBinary throws when memory runs out.
bool ZlibInflate(const uint8_t* pSource, size_t nSource, size_t nMaxOutput, CBinary& result);

// Inflates the stream at the start of the nSource bytes into the nCapacity bytes at pTarget, in
// one pass. True, with the inflated size in nInflated, when the whole stream fits; false for a
// stream that does not fit as for a bad or truncated one (CheckInflate tells them apart).
bool ZlibInflateInto(const uint8_t* pSource, size_t nSource, uint8_t* pTarget, size_t nCapacity,
                     size_t& nInflated) noexcept;

}  // namespace ZENIT::ZRL::GENERIC
