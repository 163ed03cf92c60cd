// Compress and Uncompress of CBinary over the build's zlib-format codec.

#include <algorithm>

#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/InflateLimit.h"
#include "ZRL/ZRLGeneric/ZlibCodec.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlException.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

// Whole-buffer deflate; output that would not fit a CBinary is a failure.
bool Deflate(const CBinary& source, CBinary& result, int nLevel) {
  const size_t nCapacity = std::min(ZlibDeflateBound(source.GetSize()), BINARY_MAX_SIZE);
  result.ResizeForOverwrite(nCapacity);
  const size_t nWritten = ZlibDeflate(source.GetData(), source.GetSize(), nLevel, result.GetData(), nCapacity);
  result.Resize(nWritten);
  return nWritten > 0;
}

template <class TTransform>
bool Run(const CBinary& source, CBinary& target, TTransform&& transform) {
  if (source.IsEmpty()) {
    target.Clear();
    return false;
  }
  // Built apart from target, which may be source itself.
  CBinary result;
  bool bOk = false;
  try {
    bOk = transform(result);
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
  return Run(*this, target, [&](CBinary& result) { return Deflate(*this, result, nLevel); });
}

bool CBinary::Uncompress(CBinary& target) const {
  return Run(*this, target,
             [&](CBinary& result) { return ZlibInflate(GetData(), GetSize(), INFLATE_MAX_SIZE, result); });
}

bool UncompressAtMost(const CBinary& source, CBinary& target, size_t nMaxSize) {
  return Run(source, target, [&](CBinary& result) {
    return ZlibInflate(source.GetData(), source.GetSize(), nMaxSize, result);
  });
}

}  // namespace ZENIT::ZRL::GENERIC
