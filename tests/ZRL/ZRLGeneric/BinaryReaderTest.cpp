/*
 * Tests CBinaryReader, which reads values back from a CBinary in the order they were streamed in
 * with <<. The tests pin down its bounds rule: a plain or fixed-width read that does not fit the
 * remaining bytes throws the library exception with code 21 and leaves the offset unchanged, null
 * buffers give code 2, and an empty binary cannot be wrapped at all (code 20). Round-trip tests
 * write with CBinary's << and read back with >>. Damaged-count, truncation and random-input tests
 * check that broken input only fails with the expected codes and keeps the offset within the
 * buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ExpectZrl.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/DateTimeTZI.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

using TEST::CatchZrl;
using TEST::ThrownCode;

// Eight ASCII digits, so byte i holds the character '0' + i and read results are easy to check.
CBinary EightBytes() { return CBinary("01234567", 8); }

TEST(BinaryReader, ReaderOverEmptyBinaryCannotBeMade) {
  const CBinary empty;
  // Code 20 comes from the constructor itself, before any read is attempted.
  EXPECT_EQ(ThrownCode([&] { CBinaryReader reader(empty); }), 20);
}

TEST(BinaryReader, ReadingExactlyTheRestSucceedsAndOneMoreFails) {
  const CBinary binary = EightBytes();
  CBinaryReader reader(binary);
  char szBuffer[9] = {};
  EXPECT_EQ(reader.Read(szBuffer, 3), 3u);
  // Read returns the offset after the read, not the count copied: 3, then 3 + 5 = 8.
  EXPECT_EQ(reader.Read(szBuffer + 3, 5), 8u);
  EXPECT_STREQ(szBuffer, "01234567");
  // A one-byte read at offset 8 of 8 fails, and the offset stays at 8.
  EXPECT_EQ(ThrownCode([&] { reader.Read(szBuffer, 1); }), 21);
  EXPECT_EQ(reader.GetOffset(), 8u);
  // A zero-length read at the end is allowed and just returns the offset.
  EXPECT_EQ(reader.Read(szBuffer, 0), 8u);
}

TEST(BinaryReader, ReadBeyondEndFailsWithCode21NamingLengthSizeAndOffset) {
  const CBinary binary = EightBytes();
  CBinaryReader reader(binary);
  char szBuffer[8];
  reader.Read(szBuffer, 4);
  // 4 bytes already read plus 5 requested makes 9, more than 8, so the read fails; the message
  // names the requested length, the buffer size and the current offset.
  const auto e = CatchZrl([&] { reader.Read(szBuffer, 5); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->GetLibraryErrorCode(), 21u);
  EXPECT_EQ(e->GetMessageText(),
            "Reading from CBinaryReader out of bounds (Trying to read 5 bytes from buffer of "
            "size 8 at offset 4)");
  // Bounds failures carry no source location: line -1 and an empty file name.
  EXPECT_EQ(e->GetLine(), -1);
  EXPECT_EQ(e->GetSourceFile(), "");
  EXPECT_EQ(reader.GetOffset(), 4u);  // unchanged, and nothing copied
}

TEST(BinaryReader, HugeLengthsCannotWrapTheBoundsCheck) {
  const CBinary binary = EightBytes();
  CBinaryReader reader(binary);
  char c;
  reader.Read(&c, 1);
  // A one-byte sink is enough because no byte may be copied when the read fails.
  std::vector<char> vecSink(1);
  // With offset 1, 1 + SIZE_MAX wraps to 0, so a sum of offset and length could look in range;
  // each of these lengths must still fail with 21.
  for (size_t n : {size_t{0xFFFFFFFF}, std::numeric_limits<size_t>::max(),
                   std::numeric_limits<size_t>::max() - 2}) {
    EXPECT_EQ(ThrownCode([&] { reader.Read(vecSink.data(), n); }), 21) << n;
  }
}

TEST(BinaryReader, NullPointersFailWithCode2) {
  const CBinary binary = EightBytes();
  CBinaryReader reader(binary);
  EXPECT_EQ(ThrownCode([&] { reader.Read(nullptr, 1); }), 2);
  // A reader over a null pointer with a nonzero size can be built; the failure only shows on the
  // first read, for Read and for the >> forms alike.
  CBinaryReader rawNull(nullptr, 8);
  char c;
  EXPECT_EQ(ThrownCode([&] { rawNull.Read(&c, 1); }), 2);
  uint32_t n;
  EXPECT_EQ(ThrownCode([&] { rawNull >> n; }), 2);
}

TEST(BinaryReader, FixedWidthValuesRoundTrip) {
  CBinary binary;
  // Every fixed-width form is written once, and reading them back in the same order must give each
  // value and consume exactly all bytes.
  binary << true << 'z' << static_cast<signed char>(-5) << static_cast<uint8_t>(200)
         << static_cast<int16_t>(-300) << static_cast<uint16_t>(60000) << int32_t{-70000}
         << uint32_t{4000000000u} << 3.5f;
  CBinaryReader reader(binary);
  bool b = false;
  char c = 0;
  signed char sc = 0;
  uint8_t u8 = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  float f = 0;
  reader >> b >> c >> sc >> u8 >> i16 >> u16 >> i32 >> u32 >> f;
  EXPECT_TRUE(b);
  EXPECT_EQ(c, 'z');
  EXPECT_EQ(sc, -5);
  EXPECT_EQ(u8, 200);
  EXPECT_EQ(i16, -300);
  EXPECT_EQ(u16, 60000);
  EXPECT_EQ(i32, -70000);
  EXPECT_EQ(u32, 4000000000u);
  EXPECT_EQ(f, 3.5f);
  EXPECT_EQ(reader.GetOffset(), binary.GetSize());
}

TEST(BinaryReader, AnyNonZeroByteReadsAsTrue) {
  // Three one-byte bools: a bool is tested against zero, so 2 and 0xFF both read as true.
  const CBinary binary("\x02\x00\xFF", 3);
  CBinaryReader reader(binary);
  bool a = false, b = true, c = false;
  reader >> a >> b >> c;
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(c);
}

TEST(BinaryReader, PartialFixedWidthReadFailsAndKeepsTheOffset) {
  const CBinary binary("\x01\x02\x03", 3);
  CBinaryReader reader(binary);
  uint16_t n16 = 0;
  // Two of the three bytes are used here, so the four-byte read below finds only one left.
  reader >> n16;
  uint32_t n32 = 0;
  EXPECT_EQ(ThrownCode([&] { reader >> n32; }), 21);
  // Fixed-width reads are all or nothing, so the offset stays at 2 after the failure.
  EXPECT_EQ(reader.GetOffset(), 2u);
}

TEST(BinaryReader, BinaryAndStringFormsRoundTrip) {
  CBinary payload("\x00\x01\x02", 3);
  const std::vector<std::string> vecStrings = {"one", "", "three"};
  CBinary binary;
  // Empty binary, empty string and empty vector are written too, so the reader must clear the
  // junk-filled targets below rather than keep or append to their contents.
  binary << payload << CBinary() << std::string("text") << std::string() << vecStrings
         << std::vector<std::string>();
  CBinaryReader reader(binary);
  CBinary readPayload, readEmpty("junk", 4);
  std::string strText = "junk", strEmpty = "junk";
  std::vector<std::string> vecRead, vecEmpty = {"junk"};
  reader >> readPayload >> readEmpty >> strText >> strEmpty >> vecRead >> vecEmpty;
  EXPECT_EQ(readPayload, payload);
  EXPECT_TRUE(readEmpty.IsEmpty());
  EXPECT_EQ(strText, "text");
  EXPECT_EQ(strEmpty, "");
  EXPECT_EQ(vecRead, vecStrings);
  EXPECT_TRUE(vecEmpty.empty());
  EXPECT_EQ(reader.GetRemaining(), 0u);
}

TEST(BinaryReader, StoredStringEndsAtItsFirstZero) {
  CBinary binary;
  // A string record built by hand: the string magic, a stored count of 5, and five bytes with a
  // zero at index 2.
  binary << MagicCStringAscii() << uint32_t{5};
  binary.Append("ab\0cd", 5);
  CBinaryReader reader(binary);
  std::string str;
  reader >> str;
  EXPECT_EQ(str, "ab");
  // The offset covers every stored byte: 4 magic + 4 count + 5 bytes = 13, though the string keeps
  // only the characters before the zero.
  EXPECT_EQ(reader.GetOffset(), 13u);
}

TEST(BinaryReader, StringWithWrongMagicFailsWithCode22) {
  CBinary binary;
  // Shaped like a string record, but with a different first word.
  binary << uint32_t{0x12345678} << uint32_t{1} << '\0';
  CBinaryReader reader(binary);
  std::string str;
  EXPECT_EQ(ThrownCode([&] { reader >> str; }), 22);
  // The first word is consumed before it is compared, so the offset is 4 after the failure.
  EXPECT_EQ(reader.GetOffset(), 4u);  // the magic was consumed
}

// Damaged counts: each claims far more than the buffer holds and must fail cleanly, without
// reserving memory for the claimed size.
TEST(BinaryReader, DamagedCountsFailWithCode21) {
  struct SCase {
    const char* pszName;
    CBinary binary;
    void (*pRead)(CBinaryReader&);
  };
  // binaryCount claims 0xFFFFFFF0 bytes with 4 present; stringCount claims 0x7FFFFFFF with 1;
  // arrayCount claims 0xFFFFFFFF strings with none; arrayShort claims 2 strings but holds one, so
  // reading the second string runs out.
  CBinary binaryCount, stringCount, arrayCount, arrayShort;
  binaryCount << uint32_t{0xFFFFFFF0} << uint32_t{0};
  stringCount << MagicCStringAscii() << uint32_t{0x7FFFFFFF} << 'a';
  arrayCount << MagicCStringArray() << uint32_t{0xFFFFFFFF};
  arrayShort << MagicCStringArray() << uint32_t{2} << std::string("only one");
  SCase arrCases[] = {
      {"binary", binaryCount, [](CBinaryReader& r) { CBinary b; r >> b; }},
      {"string", stringCount, [](CBinaryReader& r) { std::string s; r >> s; }},
      {"string array", arrayCount, [](CBinaryReader& r) { std::vector<std::string> v; r >> v; }},
      {"short array", arrayShort, [](CBinaryReader& r) { std::vector<std::string> v; r >> v; }},
  };
  for (SCase& c : arrCases) {
    CBinaryReader reader(c.binary);
    EXPECT_EQ(ThrownCode([&] { c.pRead(reader); }), 21) << c.pszName;
  }
}

TEST(BinaryReader, FailedBinaryReadLeavesTheTargetAlone) {
  CBinary binary;
  // The count says 10 bytes, but only 4 follow it.
  binary << uint32_t{10} << uint32_t{0};
  CBinaryReader reader(binary);
  CBinary target("keep", 4);
  EXPECT_EQ(ThrownCode([&] { reader >> target; }), 21);
  // The target still holds its old bytes: a failed read neither clears nor partly fills it.
  EXPECT_EQ(target, CBinary("keep", 4));
}

// Every prefix of a valid record must fail with code 21, never read past its end (the sanitizer
// build checks the latter).
TEST(BinaryReader, EveryTruncationOfARecordFailsCleanly) {
  CBinary record;
  // The record mixes every length-prefixed form with a fixed-width value, so some prefix ends
  // inside each magic, each count and each payload.
  record << std::string("name") << CBinary("xyz", 3) << std::vector<std::string>{"a", "bc"}
         << uint32_t{7};
  // n runs from 1 to size - 1, covering every non-empty proper prefix; an empty prefix could not
  // be wrapped at all (code 20).
  for (size_t n = 1; n < record.GetSize(); ++n) {
    const CBinary prefix(record.GetData(), n);
    CBinaryReader reader(prefix);
    std::string str;
    CBinary bin;
    std::vector<std::string> vec;
    uint32_t u = 0;
    EXPECT_EQ(ThrownCode([&] { reader >> str >> bin >> vec >> u; }), 21) << n;
  }
}


// Random bytes seeded with valid magics and small counts, decoded as every stored form: each
// attempt either succeeds or fails with a read, magic or version code, and never touches memory
// outside the buffer (the sanitizer build checks that).
TEST(BinaryReader, RandomInputOnlyEverFailsWithReadCodes) {
  std::mt19937 random(20240607);
  // Words the decoders look for are mixed with stray bytes, so records often start valid and then
  // break at varying points instead of failing on the first word.
  const uint32_t arrWords[] = {MagicCStringAscii().GetValue(), MagicCStringArray().GetValue(),
                               CMagicNumber::NameHash("CDateTime"),
                               CMagicNumber::NameHash("CDateTimeTZI"), 0x00010000, 0, 1, 2, 3,
                               0xFFFFFFFF};
  for (int nRound = 0; nRound < 3000; ++nRound) {
    CBinary binary;
    // Each round builds 1 to 12 items.
    const int nWords = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < nWords; ++i) {
      if (random() % 2 == 0) binary << arrWords[random() % std::size(arrWords)];
      else binary << static_cast<uint8_t>(random());
    }
    CBinaryReader reader(binary);
    const auto e = CatchZrl([&] {
      // Decoding goes on until the bytes run out or a read throws; CatchZrl ends the round at the
      // first exception.
      while (reader.GetRemaining() > 0) {
        switch (random() % 6) {
          case 0: { std::string s; reader >> s; break; }
          case 1: { std::vector<std::string> v; reader >> v; break; }
          case 2: { CBinary b; reader >> b; break; }
          case 3: { CDateTime d; reader >> d; break; }
          case 4: { CDateTimeTZI d; reader >> d; break; }
          default: { CVersionNumber v; uint16_t n; reader >> v >> n; break; }
        }
      }
    });
    if (e) {
      const uint32_t nCode = e->GetLibraryErrorCode();
      EXPECT_TRUE(nCode == 21 || nCode == 22 || nCode == 29) << nCode;
      // Even after a failure the offset never passes the end of the buffer.
      EXPECT_LE(reader.GetOffset(), reader.GetSize());
    }
  }
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
