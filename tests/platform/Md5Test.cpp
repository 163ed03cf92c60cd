/*
 * Checks the MD5 implementation against the reference test-suite digests, fed whole and byte by
 * byte, and checks that DigestWith gives the digest of the running input plus an extra tail while
 * leaving the running state as it was. Hex renders a digest as two lower-case hex digits per byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/Md5.h"

using namespace ZENIT::PLATFORM;

namespace {
std::string Hex(const Md5Digest& d) {
  std::string s;
  char b[3];
  for (auto x : d) {
    // b holds two hex digits and the terminator snprintf writes, which the += relies on.
    std::snprintf(b, sizeof b, "%02x", x);
    s += b;
  }
  return s;
}
}  // namespace

TEST(Md5, GivesTheReferenceTestSuiteDigests) {
  struct Case { std::string input; const char* digest; } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(CMd5::Digest(c.input.data(), c.input.size())), c.digest) << c.input;
    // The same digest when the input arrives in pieces, and the object starts over after Final.
    CMd5 md5;
    for (char ch : c.input) md5.Update(&ch, 1);
    EXPECT_EQ(Hex(md5.Final()), c.digest) << c.input;
    md5.Update(c.input.data(), c.input.size());
    EXPECT_EQ(Hex(md5.Final()), c.digest) << c.input;
  }
}

TEST(Md5, DigestWithAnswersForPrefixAndRestAndLeavesTheRunningDigest) {
  const std::string strWhole = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
  // The splits sit on block edges: 55 bytes is the most one 64-byte block holds along with the
  // padding's 0x80 byte and the 8-byte length, 64 fills a block exactly, and 65 spills one byte
  // into the next.
  for (size_t nSplit : {size_t{0}, size_t{1}, size_t{55}, size_t{64}, size_t{65}, strWhole.size()}) {
    SCOPED_TRACE(nSplit);
    CMd5 md5;
    md5.Update(strWhole.data(), nSplit);
    const std::string strRest = strWhole.substr(nSplit);
    EXPECT_EQ(Hex(md5.DigestWith(strRest.data(), strRest.size())), "57edf4a22be3c955ac49da2e2107b67a");
    // With nothing added, DigestWith must equal the one-shot digest of the prefix alone.
    EXPECT_EQ(Hex(md5.DigestWith(nullptr, 0)), Hex(CMd5::Digest(strWhole.data(), nSplit)));
    // Asked twice, and then going on with the rest, as if never asked.
    EXPECT_EQ(Hex(md5.DigestWith(strRest.data(), strRest.size())), "57edf4a22be3c955ac49da2e2107b67a");
    md5.Update(strRest.data(), strRest.size());
    EXPECT_EQ(Hex(md5.Final()), "57edf4a22be3c955ac49da2e2107b67a");
  }
}
