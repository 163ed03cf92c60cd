// Compress and Uncompress of CBinary: zlib's stream interface over the whole buffer, output
// collected through one fixed window.

#include <zlib.h>

#include <cstring>
#include <memory>

#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/InflateLimit.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlException.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

enum class EDirection { Deflate, Inflate };

// Owns an initialised z_stream so that every exit path ends it.
class CZStream {
public:
  CZStream(EDirection eDirection, int nLevel) : m_eDirection(eDirection) {
    std::memset(&m_stream, 0, sizeof m_stream);
    m_bReady = (eDirection == EDirection::Deflate ? deflateInit(&m_stream, nLevel)
                                                   : inflateInit(&m_stream)) == Z_OK;
  }
  ~CZStream() {
    if (!m_bReady) return;
    if (m_eDirection == EDirection::Deflate)
      deflateEnd(&m_stream);
    else
      inflateEnd(&m_stream);
  }
  CZStream(const CZStream&) = delete;
  CZStream& operator=(const CZStream&) = delete;

  bool IsReady() const { return m_bReady; }
  z_stream& Get() { return m_stream; }
  int Step(int nFlush) {
    return m_eDirection == EDirection::Deflate ? deflate(&m_stream, nFlush)
                                               : inflate(&m_stream, nFlush);
  }

private:
  EDirection m_eDirection;
  z_stream m_stream;
  bool m_bReady = false;
};

// Runs the stream over all of source: no flush while input remains, then finish until the
// stream end. Any other outcome, output beyond nMaxSize and output beyond the largest CBinary
// are failures.
bool Transform(const CBinary& source, CBinary& result, EDirection eDirection, int nLevel,
               size_t nMaxSize) {
  CZStream stream(eDirection, nLevel);
  if (!stream.IsReady()) return false;
  auto pWindow = std::make_unique_for_overwrite<uint8_t[]>(COMPRESSION_WINDOW_SIZE);
  z_stream& zs = stream.Get();
  zs.next_in = const_cast<Bytef*>(source.GetData());
  zs.avail_in = static_cast<uInt>(source.GetSize());  // at most 4 GiB - 1, as uInt holds

  for (;;) {
    const bool bFinishing = zs.avail_in == 0;
    zs.next_out = pWindow.get();
    zs.avail_out = static_cast<uInt>(COMPRESSION_WINDOW_SIZE);
    const int nResult = stream.Step(bFinishing ? Z_FINISH : Z_NO_FLUSH);
    const size_t nProduced = COMPRESSION_WINDOW_SIZE - zs.avail_out;
    if (nResult != Z_OK && nResult != Z_STREAM_END && nResult != Z_BUF_ERROR) return false;
    if (nProduced > nMaxSize - result.GetSize()) return false;
    if (nProduced > 0) result.Append(pWindow.get(), nProduced);
    // Inflate may reach the stream end before it is asked to finish; bytes after the end of
    // the stream are not part of it.
    if (nResult == Z_STREAM_END) return true;
    // While finishing, a pass that yields nothing means the input ended inside the stream.
    if (nResult == Z_BUF_ERROR && (!bFinishing || nProduced == 0)) return false;
    if (bFinishing && nProduced == 0) return false;
  }
}

bool Run(const CBinary& source, CBinary& target, EDirection eDirection, int nLevel,
         size_t nMaxSize = BINARY_MAX_SIZE) {
  if (source.IsEmpty()) {
    target.Clear();
    return false;
  }
  // Built apart from target, which may be source itself.
  CBinary result;
  bool bOk = false;
  try {
    bOk = Transform(source, result, eDirection, nLevel, nMaxSize);
  } catch (const CZrlException&) {
    bOk = false;  // the output outgrew a CBinary
  }
  if (bOk)
    target = std::move(result);
  else if (&target != &source)
    target = source;
  return bOk;
}

}  // namespace

bool CBinary::Compress(CBinary& target, int nLevel) const {
  return Run(*this, target, EDirection::Deflate, nLevel);
}

bool CBinary::Uncompress(CBinary& target) const {
  return Run(*this, target, EDirection::Inflate, 0);
}

bool UncompressAtMost(const CBinary& source, CBinary& target, size_t nMaxSize) {
  return Run(source, target, EDirection::Inflate, 0, nMaxSize);
}

}  // namespace ZENIT::ZRL::GENERIC
