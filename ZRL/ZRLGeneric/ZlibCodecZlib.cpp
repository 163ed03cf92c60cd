// The zlib format through zlib itself: the build's choice where libdeflate is not available.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/StdCompat.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/ZlibCodec.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

// Owns an initialised inflating z_stream so that every exit path ends it.
class CInflateStream {
public:
  CInflateStream() {
    std::memset(&m_stream, 0, sizeof m_stream);
    m_bReady = inflateInit(&m_stream) == Z_OK;
  }
  ~CInflateStream() {
    if (m_bReady) inflateEnd(&m_stream);
  }
  CInflateStream(const CInflateStream&) = delete;
  CInflateStream& operator=(const CInflateStream&) = delete;

  bool IsReady() const { return m_bReady; }
  z_stream& Get() { return m_stream; }

private:
  z_stream m_stream;
  bool m_bReady = false;
};

}  // namespace

const char* ZlibCodecName() noexcept { return "zlib"; }

// zlib's own compressBound, in size_t: zlib's uLong is 32 bits wide on Windows.
size_t ZlibDeflateBound(size_t nSource) noexcept {
  return nSource + (nSource >> 12) + (nSource >> 14) + (nSource >> 25) + 13;
}

size_t ZlibDeflate(const uint8_t* pSource, size_t nSource, int nLevel, uint8_t* pTarget,
                   size_t nCapacity) noexcept {
  constexpr size_t MAX_ULONG = static_cast<uLong>(-1);
  if (nSource > MAX_ULONG) return 0;
  uLongf nWritten = static_cast<uLongf>(std::min(nCapacity, MAX_ULONG));
  if (compress2(pTarget, &nWritten, pSource, static_cast<uLong>(nSource), nLevel) != Z_OK) return 0;
  return nWritten;
}

bool ZlibInflate(const uint8_t* pSource, size_t nSource, size_t nMaxOutput, CBinary& result) {
  CInflateStream stream;
  if (!stream.IsReady()) return false;
  result.Clear();
  auto pWindow = ZENIT::PLATFORM::UninitialisedArray<uint8_t>(COMPRESSION_WINDOW_SIZE);
  z_stream& zs = stream.Get();
  zs.next_in = const_cast<Bytef*>(pSource);
  zs.avail_in = static_cast<uInt>(nSource);  // at most 4 GiB - 1, as a CBinary holds

  for (;;) {
    const bool bFinishing = zs.avail_in == 0;
    zs.next_out = pWindow.get();
    zs.avail_out = static_cast<uInt>(COMPRESSION_WINDOW_SIZE);
    const int nResult = inflate(&zs, bFinishing ? Z_FINISH : Z_NO_FLUSH);
    const size_t nProduced = COMPRESSION_WINDOW_SIZE - zs.avail_out;
    if (nResult != Z_OK && nResult != Z_STREAM_END && nResult != Z_BUF_ERROR) return false;
    if (nProduced > nMaxOutput - result.GetSize()) return false;
    if (nProduced > 0) result.Append(pWindow.get(), nProduced);
    // Inflate may reach the stream end before it is asked to finish; bytes after the end of
    // the stream are not part of it.
    if (nResult == Z_STREAM_END) return true;
    // While finishing, a pass that yields nothing means the input ended inside the stream.
    if (nResult == Z_BUF_ERROR && (!bFinishing || nProduced == 0)) return false;
    if (bFinishing && nProduced == 0) return false;
  }
}

bool ZlibInflateInto(const uint8_t* pSource, size_t nSource, uint8_t* pTarget, size_t nCapacity,
                     size_t& nInflated) noexcept {
  nInflated = 0;
  // zlib counts in 32 bits; what does not fit is left to the caller's other way.
  if (nSource > UINT32_MAX || nCapacity > UINT32_MAX) return false;
  CInflateStream stream;
  if (!stream.IsReady()) return false;
  z_stream& zs = stream.Get();
  zs.next_in = const_cast<Bytef*>(pSource);
  zs.avail_in = static_cast<uInt>(nSource);
  zs.next_out = pTarget;
  zs.avail_out = static_cast<uInt>(nCapacity);
  // Bytes after the end of the stream are not part of it.
  if (inflate(&zs, Z_FINISH) != Z_STREAM_END) return false;
  nInflated = nCapacity - zs.avail_out;
  return true;
}

}  // namespace ZENIT::ZRL::GENERIC
