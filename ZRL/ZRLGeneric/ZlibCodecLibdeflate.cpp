// The zlib format through libdeflate: whole-buffer inflating and deflating, much faster than
// zlib's streams. libdeflate cannot stream, so inflating guesses the output size and starts
// again with twice the room until the stream fits or the limit is reached.

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>

#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/InflateLimit.h"
#include "ZRL/ZRLGeneric/ZlibCodec.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

// The first guess at the inflated size, as a multiple of the stream's size, and its floor; a
// wrong guess costs one more pass per doubling.
constexpr size_t INFLATE_FIRST_RATIO = 4;
constexpr size_t INFLATE_FIRST_SIZE = 4096;
// Past this much room, doubling blindly would let a few KB of deflated zeros make the reader
// allocate up to the limit (and copy it) before the stream is refused. The size is measured
// first instead, by streaming inflate through a fixed window: one more pass over an unusually
// large block, never an allocation for output the limit refuses.
constexpr size_t INFLATE_MEASURE_ABOVE = size_t{1} << 20;

// zlib's levels 0-9, and -1 for its default, which is 6.
constexpr int ZLIB_MAX_LEVEL = 9;
constexpr int ZLIB_DEFAULT_LEVEL = 6;

struct SCompressorFree {
  void operator()(libdeflate_compressor* p) const noexcept { libdeflate_free_compressor(p); }
};
struct SDecompressorFree {
  void operator()(libdeflate_decompressor* p) const noexcept { libdeflate_free_decompressor(p); }
};

// Making a compressor costs more than deflating a small buffer, so each thread keeps one per
// level it has used and one decompressor, for its lifetime. Nothing is shared between threads.
libdeflate_compressor* Compressor(int nLevel) noexcept {
  thread_local std::array<std::unique_ptr<libdeflate_compressor, SCompressorFree>, ZLIB_MAX_LEVEL + 1> arrCompressors;
  if (nLevel == -1) nLevel = ZLIB_DEFAULT_LEVEL;
  if (nLevel < 0 || nLevel > ZLIB_MAX_LEVEL) return nullptr;
  auto& pCompressor = arrCompressors[static_cast<size_t>(nLevel)];
  if (!pCompressor) pCompressor.reset(libdeflate_alloc_compressor(nLevel));
  return pCompressor.get();
}

libdeflate_decompressor* Decompressor() noexcept {
  thread_local std::unique_ptr<libdeflate_decompressor, SDecompressorFree> pDecompressor;
  if (!pDecompressor) pDecompressor.reset(libdeflate_alloc_decompressor());
  return pDecompressor.get();
}

}  // namespace

const char* ZlibCodecName() noexcept { return "libdeflate"; }

size_t ZlibDeflateBound(size_t nSource) noexcept {
  // The bound does not depend on the level; without a compressor, zlib's own bound plus the
  // room of stored blocks is more than libdeflate ever needs.
  if (libdeflate_compressor* pCompressor = Compressor(1)) return libdeflate_zlib_compress_bound(pCompressor, nSource);
  return nSource + nSource / 1000 + 1024;
}

size_t ZlibDeflate(const uint8_t* pSource, size_t nSource, int nLevel, uint8_t* pTarget,
                   size_t nCapacity) noexcept {
  libdeflate_compressor* pCompressor = Compressor(nLevel);
  if (!pCompressor) return 0;
  return libdeflate_zlib_compress(pCompressor, pSource, nSource, pTarget, nCapacity);
}

bool ZlibInflate(const uint8_t* pSource, size_t nSource, size_t nMaxOutput, CBinary& result) {
  libdeflate_decompressor* pDecompressor = Decompressor();
  if (!pDecompressor) return false;
  const size_t nGuess = std::max(nSource, INFLATE_FIRST_SIZE / INFLATE_FIRST_RATIO);
  size_t nAsk = nGuess > nMaxOutput / INFLATE_FIRST_RATIO ? nMaxOutput : nGuess * INFLATE_FIRST_RATIO;
  bool bMeasured = false;
  for (;;) {
    result.ResizeForOverwrite(std::max<size_t>(nAsk, 1));
    size_t nIn = 0, nOut = 0;
    const libdeflate_result eResult =
        libdeflate_zlib_decompress_ex(pDecompressor, pSource, nSource, result.GetData(), nAsk, &nIn, &nOut);
    if (eResult == LIBDEFLATE_SUCCESS) {
      result.Resize(nOut);
      return true;
    }
    // With all the room the limit allows, or the room measured, a stream that still does not
    // fit is refused.
    if (eResult != LIBDEFLATE_INSUFFICIENT_SPACE || nAsk >= nMaxOutput || bMeasured) return false;
    nAsk = nAsk > nMaxOutput / 2 ? nMaxOutput : nAsk * 2;
    if (nAsk > INFLATE_MEASURE_ABOVE) {
      size_t nInflated = 0;
      if (CheckInflate(pSource, nSource, nMaxOutput, nInflated) != EInflateCheck::Complete) return false;
      nAsk = nInflated;
      bMeasured = true;
    }
  }
}

bool ZlibInflateInto(const uint8_t* pSource, size_t nSource, uint8_t* pTarget, size_t nCapacity,
                     size_t& nInflated) noexcept {
  libdeflate_decompressor* pDecompressor = Decompressor();
  size_t nIn = 0;
  nInflated = 0;
  return pDecompressor != nullptr && libdeflate_zlib_decompress_ex(pDecompressor, pSource, nSource, pTarget, nCapacity,
                                                                   &nIn, &nInflated) == LIBDEFLATE_SUCCESS;
}

}  // namespace ZENIT::ZRL::GENERIC
