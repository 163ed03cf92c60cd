#include "ZRL/ZRLGeneric/InflateLimit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

CBinary Deflated(const std::vector<uint8_t>& vecPlain) {
  CBinary compressed;
  EXPECT_TRUE(CBinary(vecPlain.data(), vecPlain.size()).Compress(compressed, 1));
  return compressed;
}

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> vec(n);
  for (size_t i = 0; i < n; ++i) vec[i] = static_cast<uint8_t>(i % 251);
  return vec;
}

// The limited inflate and the streamed check must come to the same verdict on every stream and
// limit: verify says a block is sound exactly when the reader can inflate it.
TEST(InflateLimit, UncompressAndTheStreamedCheckAgreeOnEveryStreamAndLimit) {
  const size_t nZeros = 1000000;  // ten output windows from a few KB of input
  const CBinary binZeros = Deflated(std::vector<uint8_t>(nZeros, 0));
  // Large enough that the inflater measures the output before making room for it.
  const size_t nManyZeros = size_t{3} << 20;
  const CBinary binManyZeros = Deflated(std::vector<uint8_t>(nManyZeros, 0));
  const CBinary binCounting = Deflated(Counting(250000));
  CBinary binTrailing(binCounting);
  binTrailing.Append("tail", 4);  // bytes after the stream's end are not part of it
  CBinary binCorrupt(binCounting);
  binCorrupt.GetData()[binCorrupt.GetSize() / 2] ^= 0x55;

  struct SCase {
    std::string strName;
    CBinary binStored;
    size_t nLimit;
    EInflateCheck eExpected;
    size_t nInflated;  // the output size when complete
  };
  const SCase cases[] = {
      {"zeros, no limit", binZeros, BINARY_MAX_SIZE, EInflateCheck::Complete, nZeros},
      {"zeros, limit at their size", binZeros, nZeros, EInflateCheck::Complete, nZeros},
      {"zeros, limit a byte short", binZeros, nZeros - 1, EInflateCheck::TooLarge, 0},
      {"zeros, limit far short", binZeros, 1000, EInflateCheck::TooLarge, 0},
      {"zeros, no output allowed", binZeros, 0, EInflateCheck::TooLarge, 0},
      {"many zeros, no limit", binManyZeros, BINARY_MAX_SIZE, EInflateCheck::Complete, nManyZeros},
      {"many zeros, limit at their size", binManyZeros, nManyZeros, EInflateCheck::Complete, nManyZeros},
      {"many zeros, limit a byte short", binManyZeros, nManyZeros - 1, EInflateCheck::TooLarge, 0},
      {"many zeros, truncated", CBinary(binManyZeros.GetData(), binManyZeros.GetSize() - 8), BINARY_MAX_SIZE,
       EInflateCheck::Broken, 0},
      {"counting bytes", binCounting, 250000, EInflateCheck::Complete, 250000},
      {"trailing bytes", binTrailing, 250000, EInflateCheck::Complete, 250000},
      {"truncated", CBinary(binCounting.GetData(), binCounting.GetSize() / 2), BINARY_MAX_SIZE,
       EInflateCheck::Broken, 0},
      {"truncated inside its first window", CBinary(binZeros.GetData(), 5), BINARY_MAX_SIZE, EInflateCheck::Broken, 0},
      {"corrupt", binCorrupt, BINARY_MAX_SIZE, EInflateCheck::Broken, 0},
      {"not zlib", CBinary("not a zlib stream", 17), BINARY_MAX_SIZE, EInflateCheck::Broken, 0},
      {"empty", CBinary(), BINARY_MAX_SIZE, EInflateCheck::Broken, 0},
  };
  std::vector<uint8_t> vecScratch;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.strName);
    size_t nInflated = 12345;
    const uint8_t* pStored = c.binStored.IsEmpty() ? nullptr : c.binStored.GetData();  // an empty one has none
    EXPECT_EQ(CheckInflate(pStored, c.binStored.GetSize(), c.nLimit, nInflated), c.eExpected);
    EXPECT_LE(nInflated, c.nLimit);
    // The check with a scratch buffer (whole streams of up to 1 MiB inflated at once) agrees, its
    // scratch kept from case to case as a check of many blocks keeps it.
    size_t nInflatedWhole = 12345;
    EXPECT_EQ(CheckInflate(pStored, c.binStored.GetSize(), c.nLimit, nInflatedWhole, vecScratch), c.eExpected);
    EXPECT_EQ(nInflatedWhole, nInflated);
    EXPECT_LE(vecScratch.size(), size_t{1} << 20);
    CBinary target("old", 3);
    const bool bInflated = UncompressAtMost(c.binStored, target, c.nLimit);
    EXPECT_EQ(bInflated, c.eExpected == EInflateCheck::Complete);
    if (bInflated) {
      EXPECT_EQ(nInflated, c.nInflated);
      EXPECT_EQ(target.GetSize(), c.nInflated);
    } else {
      // Refused, as a broken stream is: the stored bytes are handed out.
      EXPECT_EQ(target, c.binStored);
    }
  }
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
