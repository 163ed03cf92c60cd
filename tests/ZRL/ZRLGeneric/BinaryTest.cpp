/*
 * Tests CBinary, the growable byte buffer: the exact little-endian bytes each << form writes, its
 * growth rule, empty-buffer behavior, deep copies, and appends or assignments whose source lies
 * inside the buffer itself. Helpers turn a buffer into a byte vector and build expected wire
 * images from 32-bit words. The compression tests round-trip data of several sizes through
 * Compress and Uncompress. They also check that every failure leaves the target a copy of the
 * source, also when target and source are the same object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ExpectZrl.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

using TEST::ThrownCode;

// GetData throws on an empty buffer (code 20, see EmptyBufferHasNoData), so the empty case is
// handled first.
std::vector<uint8_t> Bytes(const CBinary& binary) {
  if (binary.IsEmpty()) return {};
  return std::vector<uint8_t>(binary.GetData(), binary.GetData() + binary.GetSize());
}

// The bytes of a 32-bit word, lowest byte first, as the expected images of CBinary's uint32 writes
// list them.
std::vector<uint8_t> Le32(uint32_t n) {
  return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 24)};
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> result;
  for (const auto& part : parts) result.insert(result.end(), part.begin(), part.end());
  return result;
}

struct SWireCase {
  const char* pszName;
  void (*pWrite)(CBinary&);
  std::vector<uint8_t> vecExpected;
};

TEST(Binary, StreamFormsWriteTheirStoredBytes) {
  const uint32_t nStringMagic = CMagicNumber::NameHash("CString-ASCII");
  // Strings are stored as magic, count and bytes with the terminating zero included, so "ab" has
  // count 3; a string array has its own magic word and element count, followed by each element
  // stored as a string.
  const SWireCase arrCases[] = {
      {"bool true", [](CBinary& b) { b << true; }, {1}},
      {"bool false", [](CBinary& b) { b << false; }, {0}},
      {"char", [](CBinary& b) { b << 'A'; }, {0x41}},
      {"uint8", [](CBinary& b) { b << static_cast<uint8_t>(0xFE); }, {0xFE}},
      {"int16", [](CBinary& b) { b << static_cast<int16_t>(-2); }, {0xFE, 0xFF}},
      {"uint16", [](CBinary& b) { b << static_cast<uint16_t>(0x1234); }, {0x34, 0x12}},
      {"int32", [](CBinary& b) { b << int32_t{-1}; }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"uint32", [](CBinary& b) { b << uint32_t{0x12345678}; }, {0x78, 0x56, 0x34, 0x12}},
      {"float", [](CBinary& b) { b << 1.0f; }, {0x00, 0x00, 0x80, 0x3F}},
      {"empty binary", [](CBinary& b) { b << CBinary(); }, {0, 0, 0, 0}},
      {"binary", [](CBinary& b) { b << CBinary("xy", 2); }, {2, 0, 0, 0, 'x', 'y'}},
      {"string", [](CBinary& b) { b << std::string("ab"); },
       Concat({Le32(nStringMagic), Le32(3), {'a', 'b', 0}})},
      {"C string", [](CBinary& b) { b << "ab"; },
       Concat({Le32(nStringMagic), Le32(3), {'a', 'b', 0}})},
      {"empty string", [](CBinary& b) { b << std::string(); },
       Concat({Le32(nStringMagic), Le32(1), {0}})},
      {"string array", [](CBinary& b) { b << std::vector<std::string>{"a", ""}; },
       Concat({Le32(0xBFA00003), Le32(2), Le32(nStringMagic), Le32(2), {'a', 0},
               Le32(nStringMagic), Le32(1), {0}})},
  };
  for (const SWireCase& c : arrCases) {
    CBinary binary;
    c.pWrite(binary);
    EXPECT_EQ(Bytes(binary), c.vecExpected) << c.pszName;
  }
}

// 4 bytes magic + 4 bytes count + 3 bytes ("ab" and its zero) = 11.
TEST(Binary, StringOfTwoCharactersTakesElevenBytes) {
  CBinary binary;
  binary << std::string("ab");
  EXPECT_EQ(binary.GetSize(), 11u);
}

TEST(Binary, EmptyBufferHasNoData) {
  CBinary binary;
  EXPECT_EQ(ThrownCode([&] { binary.GetData(); }), 20);
  binary << uint32_t{1};
  // Clear empties the buffer but keeps its allocation; only Free releases it.
  binary.Clear();
  EXPECT_EQ(ThrownCode([&] { binary.GetData(); }), 20);
  EXPECT_GT(binary.GetCapacity(), 0u);
  binary.Free();
  EXPECT_EQ(binary.GetCapacity(), 0u);
}

TEST(Binary, AppendsGrowTwiceTheCapacityPlus8192) {
  CBinary binary;
  binary << uint8_t{1};
  EXPECT_EQ(binary.GetCapacity(), 8192u);  // max(2 * 0 + 8192, 1)
  std::vector<uint8_t> vecBlock(8192, 7);
  binary.Append(vecBlock.data(), vecBlock.size());
  // Growing from a capacity of 8192 when 8193 bytes are needed gives 2 * 8192 + 8192 = 24576.
  EXPECT_EQ(binary.GetCapacity(), 2u * 8192 + 8192);
  std::vector<uint8_t> vecLarge(100000, 9);
  binary.Append(vecLarge.data(), vecLarge.size());
  EXPECT_EQ(binary.GetCapacity(), 1u + 8192 + 100000);  // the size needed is larger
  EXPECT_EQ(binary.GetSize(), 1u + 8192 + 100000);
  EXPECT_EQ(binary.GetData()[8193], 9);
}

TEST(Binary, ManySmallAppendsReallocateRarely) {
  CBinary binary;
  size_t nReallocations = 0;
  size_t nCapacity = 0;
  // A million four-byte appends need 4000000 bytes; capacity goes 8192, 24576, 57344, 122880,
  // 253952, 516096, 1040384, 2088960, 4186112, nine changes, within the bound of 10.
  for (uint32_t i = 0; i < 1000000; ++i) {
    binary << i;
    if (binary.GetCapacity() != nCapacity) {
      ++nReallocations;
      nCapacity = binary.GetCapacity();
    }
  }
  EXPECT_LE(nReallocations, 10u);
}

TEST(Binary, AppendOfNothingDoesNothingAndNullDataFails) {
  CBinary binary;
  // A zero-length append ignores its pointer, even a null one.
  binary.Append(nullptr, 0);
  EXPECT_TRUE(binary.IsEmpty());
  EXPECT_EQ(ThrownCode([&] { binary.Append(nullptr, 1); }), 2);
}

TEST(Binary, AppendOfItsOwnBytesSurvivesGrowth) {
  CBinary binary("abcd", 4);
  // Reserve(4) leaves no spare room, so the next append must reallocate while its source points
  // into the old block.
  binary.Reserve(4);
  binary.Append(binary.GetData() + 1, 3);  // must grow while reading from the old block
  EXPECT_EQ(Bytes(binary), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'b', 'c', 'd'}));
  // Streaming a binary into itself writes its count and then its bytes as they were before the
  // count was appended: 7 + 4 + 7 = 18.
  binary << binary;  // count and bytes of itself as it was
  EXPECT_EQ(binary.GetSize(), 7u + 4 + 7);
  EXPECT_EQ(binary.GetData()[7], 7);
  EXPECT_EQ(std::memcmp(binary.GetData() + 11, "abcdbcd", 7), 0);
}

TEST(Binary, CopiesAreDeepAndEqualityComparesBytes) {
  CBinary original("abc", 3);
  CBinary copy(original);
  EXPECT_EQ(copy, original);
  copy.GetData()[0] = 'x';
  EXPECT_NE(copy, original);
  // The copy's capacity equals the source's size, 3.
  EXPECT_EQ(copy.GetCapacity(), 3u);

  CBinary& self = original;
  // Self-assignment through a reference must keep the bytes.
  original = self;
  EXPECT_EQ(Bytes(original), (std::vector<uint8_t>{'a', 'b', 'c'}));

  EXPECT_EQ(CBinary(), CBinary());
  CBinary cleared("x", 1);
  cleared.Clear();
  // Empty buffers compare equal whatever their capacity.
  EXPECT_EQ(cleared, CBinary());
  EXPECT_NE(CBinary("ab", 2), CBinary("abc", 3));
}

TEST(Binary, ResizeZeroFillsAndGivesOneAllocationOfTheExactSize) {
  CBinary binary;
  // Resize from empty allocates exactly 5000 bytes rather than following the growth rule, and the
  // new bytes are zero.
  binary.Resize(5000);
  EXPECT_EQ(binary.GetCapacity(), 5000u);
  EXPECT_EQ(binary.GetData()[4999], 0);
  binary.GetData()[0] = 1;
  // Shrinking keeps the allocation, and growing back within it keeps byte 0 as it was set.
  binary.Resize(2);
  EXPECT_EQ(binary.GetCapacity(), 5000u);
  binary.Resize(3);
  EXPECT_EQ(Bytes(binary), (std::vector<uint8_t>{1, 0, 0}));
}

TEST(Binary, AssignFromItsOwnBytes) {
  CBinary binary("hello", 5);
  // The source lies inside the buffer being overwritten, and its bytes 'l', 'l', 'o' must become
  // the whole content.
  binary.Assign(binary.GetData() + 2, 3);
  EXPECT_EQ(Bytes(binary), (std::vector<uint8_t>{'l', 'l', 'o'}));
}

std::vector<uint8_t> SampleData(size_t n) {
  std::vector<uint8_t> vec(n);
  uint32_t nState = 12345;
  for (size_t i = 0; i < n; ++i) {
    // A linear congruential step with 32-bit wraparound; every seventh byte takes the top bits of
    // the state and the others cycle through 0..12.
    nState = nState * 1103515245 + 12345;
    vec[i] = static_cast<uint8_t>(i % 7 == 0 ? nState >> 24 : i % 13);  // compressible, not trivial
  }
  return vec;
}

TEST(BinaryCompression, RoundTripsThroughManyWindows) {
  // Sizes run from one byte to over a megabyte, so the data fits in one window or spans many.
  for (size_t n : {size_t{1}, size_t{1000}, size_t{100000}, size_t{1234567}}) {
    const std::vector<uint8_t> vecData = SampleData(n);
    const CBinary source(vecData.data(), vecData.size());
    CBinary compressed;
    ASSERT_TRUE(source.Compress(compressed, 1)) << n;
    CBinary restored;
    ASSERT_TRUE(compressed.Uncompress(restored)) << n;
    EXPECT_EQ(restored, source) << n;
  }
}

TEST(BinaryCompression, HighlyCompressibleOutputSpansManyWindows) {
  std::vector<uint8_t> vecZeros(5000000, 0);
  const CBinary source(vecZeros.data(), vecZeros.size());
  CBinary compressed, restored;
  ASSERT_TRUE(source.Compress(compressed, 1));
  // Five million zero bytes must shrink to less than 100000.
  EXPECT_LT(compressed.GetSize(), 100000u);
  ASSERT_TRUE(compressed.Uncompress(restored));
  EXPECT_EQ(restored, source);
}

TEST(BinaryCompression, FailuresLeaveTheTargetACopyOfTheSource) {
  const std::vector<uint8_t> vecData = SampleData(300000);
  const CBinary plain(vecData.data(), vecData.size());
  CBinary compressed;
  ASSERT_TRUE(plain.Compress(compressed, 1));
  // Half of the compressed stream, and a full copy with two adjacent bytes flipped in the middle,
  // give the truncated and corrupt cases.
  CBinary truncated(compressed.GetData(), compressed.GetSize() / 2);
  CBinary corrupt(compressed);
  corrupt.GetData()[compressed.GetSize() / 2] ^= 0x55;
  corrupt.GetData()[compressed.GetSize() / 2 + 1] ^= 0xAA;

  struct SCase {
    const char* pszName;
    CBinary source;
  } arrCases[] = {{"not zlib", CBinary("not a zlib stream", 17)},
                  {"truncated", truncated},
                  {"corrupt", corrupt}};
  for (SCase& c : arrCases) {
    CBinary target("old", 3);
    EXPECT_FALSE(c.source.Uncompress(target)) << c.pszName;
    // After a failure the target is neither the old "old" nor empty but a copy of the source it
    // was asked to uncompress.
    EXPECT_EQ(target, c.source) << c.pszName;
  }
}

TEST(BinaryCompression, EmptySourceAndBadLevelReturnFalse) {
  CBinary target("old", 3);
  // With an empty source both calls return false and the target ends empty, which is again a copy
  // of the source.
  EXPECT_FALSE(CBinary().Compress(target, 1));
  EXPECT_TRUE(target.IsEmpty());
  target = CBinary("old", 3);
  EXPECT_FALSE(CBinary().Uncompress(target));
  EXPECT_TRUE(target.IsEmpty());

  const CBinary source("abc", 3);
  // Level 42 is rejected, and the target becomes a copy of the source.
  EXPECT_FALSE(source.Compress(target, 42));
  EXPECT_EQ(target, source);
}

TEST(BinaryCompression, TargetMayBeTheSourceItself) {
  const std::vector<uint8_t> vecData = SampleData(50000);
  const CBinary original(vecData.data(), vecData.size());
  CBinary binary(original);
  // Source and target are the same object, both when compressing and when uncompressing.
  ASSERT_TRUE(binary.Compress(binary, 1));
  EXPECT_LT(binary.GetSize(), original.GetSize());
  ASSERT_TRUE(binary.Uncompress(binary));
  EXPECT_EQ(binary, original);
  CBinary garbage("garbage", 7);
  EXPECT_FALSE(garbage.Uncompress(garbage));
  // A failed in-place uncompress leaves the bytes unchanged, since the copy of the source is the
  // buffer itself.
  EXPECT_EQ(garbage, CBinary("garbage", 7));
}


TEST(BinaryCompression, MutatedStreamsNeverFailUnsafely) {
  const std::vector<uint8_t> vecData = SampleData(20000);
  CBinary compressed;
  ASSERT_TRUE(CBinary(vecData.data(), vecData.size()).Compress(compressed, 1));
  std::mt19937 random(7);
  for (int nRound = 0; nRound < 300; ++nRound) {
    CBinary mutated(compressed);
    // 1 to 4 bytes are changed per round, each by an XOR value of 1..255, so a chosen byte always
    // changes.
    for (int i = 0; i < 1 + nRound % 4; ++i)
      mutated.GetData()[random() % mutated.GetSize()] ^= static_cast<uint8_t>(1 + random() % 255);
    CBinary target;
    // Some mutated streams still decode; only failures are checked, and each must leave the target
    // a copy of the mutated input.
    if (!mutated.Uncompress(target)) {
      EXPECT_EQ(target, mutated);
    }
  }
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
