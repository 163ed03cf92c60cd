/*
 * Checks conversion between the ANSI code page and UTF-8 or UTF-16 in both directions, with every
 * row round-tripping through all four functions; characters the code page cannot hold and
 * malformed UTF-8 turn into '?'.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"

using namespace ZENIT::PLATFORM;

TEST(CodePage, AnsiToUnicodeCoversTheWindows1252Block) {
  // A position the code page leaves undefined maps to the code point of the same value, and an
  // embedded NUL must survive, so lengths count, not terminators.
  struct Case { std::string ansi; std::string utf8; std::u16string utf16; } cases[] = {
      {"abc", "abc", u"abc"},
      {"\x80", "\xE2\x82\xAC", u"\u20AC"},          // euro sign
      {"\x9F", "\xC5\xB8", u"\u0178"},              // Y with diaeresis
      {"\xB5g", "\xC2\xB5g", u"\u00B5g"},           // micro sign
      {"\x81", "\xC2\x81", u"\u0081"},              // undefined position
      {std::string("a\0b", 3), std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
    EXPECT_EQ(AnsiToUtf16(c.ansi), c.utf16);
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
    EXPECT_EQ(Utf16ToAnsi(c.utf16), c.ansi);
  }
}

TEST(CodePage, WhatTheCodePageCannotHoldBecomesQuestionMark) {
  EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "?");         // a CJK character
  EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80x"), "?x");   // outside the basic plane
  EXPECT_EQ(Utf16ToAnsi(u"\U0001F600x"), "?x");
  EXPECT_EQ(Utf8ToAnsi("\xC3"), "?");                 // cut sequence
  // A cut sequence gives one '?', but each byte of an overlong form or encoded surrogate gives its
  // own.
  EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), "??");            // overlong form
  EXPECT_EQ(Utf8ToAnsi("\xED\xA0\x80"), "???");       // encoded surrogate
}
