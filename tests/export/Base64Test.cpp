/*
 * Tests that CBase64 encodes to the standard alphabet with padding, appends to its output string,
 * predicts the encoded length and decodes back exactly. Also tests that Decode returns no value
 * for malformed text.
 */
#include <gtest/gtest.h>

#include <string>

#include "export/Base64.h"

namespace ZENIT::EXPORT {
namespace {

std::string Encoded(const std::string& strBytes) {
  // The prefix checks that Encode appends rather than overwrites; callers drop its 7 characters
  // with substr(7).
  std::string strText = "prefix:";
  CBase64::Encode(reinterpret_cast<const uint8_t*>(strBytes.data()), strBytes.size(), strText);
  return strText;
}

// The test vectors of RFC 4648, one per remainder of the length modulo 3, and all byte values.
TEST(Base64, EncodesAndDecodesTheStandardsVectors) {
  // The last pair uses an explicit length so its leading zero byte is kept, and its encoding needs
  // both '+' and '/'.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"},
  };
  for (const auto& [strBytes, strText] : cases) {
    EXPECT_EQ(Encoded(strBytes), "prefix:" + strText) << "appends to what the string holds";
    EXPECT_EQ(CBase64::EncodedLength(strBytes.size()), strText.size());
    const auto decoded = CBase64::Decode(strText);
    ASSERT_TRUE(decoded.has_value()) << strText;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), strBytes);
  }
  std::string strAll;
  // All 256 byte values: 85 full groups plus one byte left over, so 344 characters with two
  // padding signs.
  for (int i = 0; i < 256; ++i) strAll += static_cast<char>(i);
  const auto decoded = CBase64::Decode(Encoded(strAll).substr(7));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(std::string(decoded->begin(), decoded->end()), strAll);
}

TEST(Base64, RefusesTextsThatAreNotBase64) {
  // Cases: a wrong padding count, missing padding, too much padding, data after padding, a foreign
  // character, a space, and padding at the start or in the middle.
  for (const char* pszText : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v!A==", "Zm9v Yg==", "=Zm9", "Zm=v"})
    EXPECT_FALSE(CBase64::Decode(pszText).has_value()) << pszText;
}

}  // namespace
}  // namespace ZENIT::EXPORT
