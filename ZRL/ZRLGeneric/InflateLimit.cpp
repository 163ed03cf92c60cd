#include "ZRL/ZRLGeneric/InflateLimit.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#include "platform/StdCompat.h"
#include "ZRL/ZRLGeneric/ZlibCodec.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"

namespace ZENIT::ZRL::GENERIC {

EInflateCheck CheckInflate(const uint8_t* pStored, size_t nStored, size_t nMaxSize, size_t& nInflated) {
  nInflated = 0;
  // An empty buffer is no stream, and zlib counts input in 32 bits.
  if (nStored == 0 || nStored > BINARY_MAX_SIZE) return EInflateCheck::Broken;
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) return EInflateCheck::Broken;
  const auto pWindow = ZENIT::PLATFORM::UninitialisedArray<uint8_t>(COMPRESSION_WINDOW_SIZE);
  zs.next_in = const_cast<Bytef*>(pStored);
  zs.avail_in = static_cast<uInt>(nStored);

  EInflateCheck eResult = EInflateCheck::Broken;
  for (;;) {
    zs.next_out = pWindow.get();
    zs.avail_out = static_cast<uInt>(COMPRESSION_WINDOW_SIZE);
    const int nStep = inflate(&zs, Z_NO_FLUSH);
    const size_t nProduced = COMPRESSION_WINDOW_SIZE - zs.avail_out;
    if (nProduced > nMaxSize - nInflated) {
      nInflated = nMaxSize;
      eResult = EInflateCheck::TooLarge;
      break;
    }
    nInflated += nProduced;
    if (nStep == Z_STREAM_END) {
      eResult = EInflateCheck::Complete;
      break;
    }
    // No progress with input used up (or any error): the stream stops short of its end.
    if (nStep != Z_OK || (nProduced == 0 && zs.avail_in == 0)) break;
  }
  inflateEnd(&zs);
  return eResult;
}

EInflateCheck CheckInflate(const uint8_t* pStored, size_t nStored, size_t nMaxSize, size_t& nInflated,
                           std::vector<uint8_t>& vecScratch) {
  // Most blocks inflate to far less: a larger stream costs one wasted pass before the window.
  constexpr size_t WHOLE_UP_TO = size_t{1} << 20;
  nInflated = 0;
  if (nStored == 0 || nStored > BINARY_MAX_SIZE) return EInflateCheck::Broken;
  if (vecScratch.size() < WHOLE_UP_TO) vecScratch.resize(WHOLE_UP_TO);
  size_t nWhole = 0;
  if (!ZlibInflateInto(pStored, nStored, vecScratch.data(), WHOLE_UP_TO, nWhole))
    return CheckInflate(pStored, nStored, nMaxSize, nInflated);
  if (nWhole > nMaxSize) {
    nInflated = nMaxSize;
    return EInflateCheck::TooLarge;
  }
  nInflated = nWhole;
  return EInflateCheck::Complete;
}

}  // namespace ZENIT::ZRL::GENERIC
