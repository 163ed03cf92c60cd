// The build's zlib-format codec checked against zlib itself: what one writes the other reads,
// and both accept and refuse the same streams.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/ZlibCodec.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

using TBytes = std::vector<uint8_t>;

// Kinds of content the containers hold: incompressible bytes, doubles of a smooth profile,
// text, and long runs (which inflate far beyond the first guess at the output size).
TBytes RandomBytes(size_t n) {
  std::mt19937 random(11);
  TBytes vec(n);
  for (uint8_t& b : vec) b = static_cast<uint8_t>(random());
  return vec;
}
TBytes ProfileDoubles(size_t n) {
  std::vector<double> vecValues(n / sizeof(double) + 1);
  for (size_t i = 0; i < vecValues.size(); ++i) vecValues[i] = 100.0 + 0.05 * static_cast<double>(i) + (i % 7) * 1e-9;
  TBytes vec(n);
  std::memcpy(vec.data(), vecValues.data(), n);
  return vec;
}
TBytes Text(size_t n) {
  const std::string strWords = "retention time precursor intensity profile line spectrum ";
  TBytes vec(n);
  for (size_t i = 0; i < n; ++i) vec[i] = static_cast<uint8_t>(strWords[(i * 7 + i / 13) % strWords.size()]);
  return vec;
}
TBytes Zeros(size_t n) { return TBytes(n, 0); }

struct SContent {
  const char* pszName;
  TBytes vecBytes;
};

std::vector<SContent> Contents() {
  std::vector<SContent> vec;
  for (size_t n : {size_t{1}, size_t{1023}, size_t{4097}, size_t{160000}}) {
    vec.push_back({"random", RandomBytes(n)});
    vec.push_back({"profile", ProfileDoubles(n)});
    vec.push_back({"text", Text(n)});
    vec.push_back({"zeros", Zeros(n)});
  }
  return vec;
}

TBytes ZlibCompress(const TBytes& vec, int nLevel) {
  uLongf n = compressBound(static_cast<uLong>(vec.size()));
  TBytes out(n);
  EXPECT_EQ(compress2(out.data(), &n, vec.data(), static_cast<uLong>(vec.size()), nLevel), Z_OK);
  out.resize(n);
  return out;
}

// zlib's verdict on a stream: its content, or nothing when inflate refuses it.
std::optional<TBytes> ZlibInflateReference(const TBytes& vec) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  TBytes out;
  TBytes window(65536);
  zs.next_in = const_cast<Bytef*>(vec.data());
  zs.avail_in = static_cast<uInt>(vec.size());
  int nResult = Z_OK;
  do {
    zs.next_out = window.data();
    zs.avail_out = static_cast<uInt>(window.size());
    nResult = inflate(&zs, Z_FINISH);
    out.insert(out.end(), window.data(), window.data() + (window.size() - zs.avail_out));
  } while (nResult == Z_OK || (nResult == Z_BUF_ERROR && zs.avail_out == 0));
  inflateEnd(&zs);
  if (nResult != Z_STREAM_END) return std::nullopt;
  return out;
}

std::optional<TBytes> CodecInflate(const TBytes& vec, size_t nMax = SIZE_MAX) {
  CBinary result;
  if (!ZlibInflate(vec.data(), vec.size(), nMax, result)) return std::nullopt;
  if (result.IsEmpty()) return TBytes{};
  return TBytes(result.GetData(), result.GetData() + result.GetSize());
}

TBytes CodecDeflate(const TBytes& vec, int nLevel) {
  TBytes out(ZlibDeflateBound(vec.size()));
  const size_t n = ZlibDeflate(vec.data(), vec.size(), nLevel, out.data(), out.size());
  EXPECT_GT(n, 0u);
  out.resize(n);
  return out;
}

TEST(ZlibCodec, InflatesWhatZlibDeflatedAtEveryLevelKind) {
  for (const SContent& content : Contents()) {
    for (int nLevel : {1, 6, 9}) {
      const std::optional<TBytes> inflated = CodecInflate(ZlibCompress(content.vecBytes, nLevel));
      ASSERT_TRUE(inflated) << ZlibCodecName() << ' ' << content.pszName << ' ' << content.vecBytes.size();
      EXPECT_EQ(*inflated, content.vecBytes) << content.pszName << ' ' << content.vecBytes.size();
    }
  }
}

TEST(ZlibCodec, WritesTheZlibFormatThatZlibReads) {
  for (const SContent& content : Contents()) {
    for (int nLevel : {-1, 0, 1, 6, 9}) {
      const TBytes compressed = CodecDeflate(content.vecBytes, nLevel);
      ASSERT_GE(compressed.size(), 6u);
      // The zlib header: deflate with a 32 KiB window, no preset dictionary, a valid check.
      EXPECT_EQ(compressed[0], 0x78);
      EXPECT_EQ((compressed[0] * 256 + compressed[1]) % 31, 0);
      EXPECT_EQ(compressed[1] & 0x20, 0);
      EXPECT_EQ(ZlibInflateReference(compressed), content.vecBytes) << content.pszName << " level " << nLevel;
    }
  }
}

TEST(ZlibCodec, RefusesExactlyWhatZlibRefuses) {
  const TBytes vecPlain = Text(3000);
  const TBytes compressed = ZlibCompress(vecPlain, 6);
  std::vector<std::pair<std::string, TBytes>> vecStreams;
  // Every truncation, including inside the header and the Adler-32 trailer.
  for (size_t n = 0; n < compressed.size(); ++n)
    vecStreams.emplace_back("truncated to " + std::to_string(n), TBytes(compressed.begin(), compressed.begin() + n));
  // Bytes after the end of the stream are not part of it.
  TBytes trailing = compressed;
  trailing.insert(trailing.end(), {1, 2, 3, 4});
  vecStreams.emplace_back("trailing bytes", trailing);
  // A stream that asks for a preset dictionary.
  TBytes dictionary = {0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00, 0, 0, 0, 1};
  vecStreams.emplace_back("preset dictionary", dictionary);
  TBytes badCheck = compressed;
  badCheck.back() ^= 1;
  vecStreams.emplace_back("wrong Adler-32", badCheck);
  vecStreams.emplace_back("not zlib", TBytes{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'});
  // Damage anywhere, as a damaged file gives it.
  std::mt19937 random(5);
  for (int nRound = 0; nRound < 400; ++nRound) {
    TBytes mutated = compressed;
    for (int i = 0; i < 1 + nRound % 3; ++i)
      mutated[random() % mutated.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    vecStreams.emplace_back("mutation " + std::to_string(nRound), mutated);
  }
  for (const auto& [strName, vecStream] : vecStreams)
    EXPECT_EQ(CodecInflate(vecStream), ZlibInflateReference(vecStream)) << ZlibCodecName() << ": " << strName;
}

TEST(ZlibCodec, RefusesOutputBeyondTheLimitAndKeepsOutputUpToIt) {
  // Zeros inflate a thousandfold: the output outgrows every guess before it meets the limit.
  const TBytes vecPlain = Zeros(3'000'000);
  const TBytes compressed = ZlibCompress(vecPlain, 9);
  EXPECT_EQ(CodecInflate(compressed, vecPlain.size()), vecPlain);
  EXPECT_EQ(CodecInflate(compressed, vecPlain.size() - 1), std::nullopt);
  EXPECT_EQ(CodecInflate(compressed, 4096), std::nullopt);
  EXPECT_EQ(CodecInflate(ZlibCompress(TBytes{}, 1), 0), TBytes{});
}

TEST(ZlibCodec, CBinaryRoundTripsThroughTheCodec) {
  // What the container writer stores the reader gets back, bytes for bytes.
  for (const SContent& content : Contents()) {
    const CBinary source(content.vecBytes.data(), content.vecBytes.size());
    CBinary compressed, restored;
    ASSERT_TRUE(source.Compress(compressed, 1));
    ASSERT_TRUE(compressed.Uncompress(restored));
    EXPECT_EQ(restored, source) << content.pszName;
  }
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
