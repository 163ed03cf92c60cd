#include <gtest/gtest.h>

#include <string>

#include "platform/Sha1.h"
#include "tests/export/ExportTestSupport.h"

using namespace ZENIT::PLATFORM;
using ZENIT::EXPORT::TEST::DigestHex;
using ZENIT::EXPORT::TEST::Sha1Hex;

// The example messages of FIPS 180 and the empty message.
TEST(Sha1, GivesTheStandardsExampleDigests) {
  struct SCase {
    std::string strInput;
    const char* pszDigest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sha1Hex(c.strInput), c.pszDigest) << c.strInput;
    // The same digest when the message arrives in pieces, and the object starts over after Final.
    CSha1 sha1;
    for (char ch : c.strInput) sha1.Update(&ch, 1);
    EXPECT_EQ(DigestHex(sha1.Final()), c.pszDigest) << c.strInput;
    sha1.Update(c.strInput.data(), c.strInput.size());
    EXPECT_EQ(DigestHex(sha1.Final()), c.pszDigest) << c.strInput;
  }
}

TEST(Sha1, GivesTheMillionTimesADigest) {
  const std::string strPiece(1000, 'a');
  CSha1 sha1;
  for (int i = 0; i < 1000; ++i) sha1.Update(strPiece.data(), strPiece.size());
  EXPECT_EQ(DigestHex(sha1.Final()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}
