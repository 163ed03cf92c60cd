/*
 * Tests CMagicNumber's name hash against fixed values, and the static name lookup that
 * constructing a magic fills and LookupName reads. They also test the error a CBinaryReader raises
 * when the stored number differs from the one expected, and lookups from several threads at once.
 * Because the lookup is shared across the process, each test registers names and values of its
 * own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ExpectZrl.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/MagicNumber.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

using TEST::CatchZrl;

TEST(MagicNumber, NameHashMatchesKnownValues) {
  const struct {
    std::string strName;
    uint32_t nHash;
  } arrCases[] = {
      {"abc", 0xBFA02463},
      {"", 0xBFA00000},
      {"a", 0xBFA00C21},
      {"\xFF\xFF", 0xBFA02022},  // bytes count as unsigned
      // 0x80 shifted up to bit 15, then the next step rotates it into bit 0: h = 1.
      {std::string("\x80\0\0\0\0\0\0\0\0", 9), 0xBFA00019},
  };
  // The name is streamed into the failure message so that a failing case can be told apart from
  // the others.
  for (const auto& c : arrCases)
    EXPECT_EQ(CMagicNumber::NameHash(c.strName), c.nHash) << c.strName;
  // Whatever the name, the hash keeps 0xBFA in its top 12 bits, and shifting right by 20 leaves
  // exactly those bits: 0xBFA02463 >> 20 = 0xBFA.
  for (const char* pszName : {"CDateTime", "CTamrel::CDirectory", "CString-ASCII"})
    EXPECT_EQ(CMagicNumber::NameHash(pszName) >> 20, 0xBFAu) << pszName;
}

TEST(MagicNumber, NamedMagicsAreRegistered) {
  // Built from a name alone, the magic takes its value from NameHash and registers the name under
  // that value.
  const CMagicNumber named("CSomeRecordForTest");
  EXPECT_EQ(named.GetValue(), CMagicNumber::NameHash("CSomeRecordForTest"));
  EXPECT_EQ(CMagicNumber::LookupName(named.GetValue()), "CSomeRecordForTest");
  const CMagicNumber fixed(0xBFA0FFF1, "fixed one");
  EXPECT_EQ(fixed.GetName(), "fixed one");
  // A second magic with the same value replaces the registered name, so the lookup then answers
  // the later one.
  const CMagicNumber renamed(0xBFA0FFF1, "fixed two");
  EXPECT_EQ(CMagicNumber::LookupName(0xBFA0FFF1), "fixed two");
  // A value no magic registered yields a placeholder text rather than an error.
  EXPECT_EQ(CMagicNumber::LookupName(0x00000001), "<unknown number>");
}

TEST(MagicNumber, WrongMagicFailsWithCode22NamingBothValues) {
  const CMagicNumber expected("CExpectedForTest");
  CBinary binary;
  // A wrong 4-byte value is followed by the right magic, so the reader can be checked to reject
  // the first and still read the second.
  binary << uint32_t{0x00ABCDEF} << expected;
  CBinaryReader reader(binary);
  const auto e = CatchZrl([&] { reader >> expected; });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->GetLibraryErrorCode(), 22u);
  char szHex[16];
  // The expected value is formatted in lowercase hex without leading zeros, as the message prints
  // it; the found value 0x00ABCDEF likewise appears as 0xabcdef.
  std::snprintf(szHex, sizeof szHex, "%x", expected.GetValue());
  EXPECT_EQ(e->GetMessageText(),
            "Reading wrong CMagicNumber from CBinaryReader (Found 0xabcdef (<unknown number>) "
            "but expected 0x" + std::string(szHex) + " (CExpectedForTest))");
  // The failed read still moved past the 4 bytes it rejected.
  EXPECT_EQ(reader.GetOffset(), 4u);
  reader >> expected;  // the right one follows
  EXPECT_EQ(reader.GetOffset(), 8u);
}

TEST(MagicNumber, RegistryServesManyThreadsAtOnce) {
  std::vector<std::thread> vecThreads;
  std::vector<int> vecMismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    vecThreads.emplace_back([t, &vecMismatches] {
      for (int i = 0; i < 2000; ++i) {
        const std::string strName = "CThreadRecord" + std::to_string(t) + "_" + std::to_string(i);
        // Thread t uses values 0xB0000000 + t*100000 + i with i below 2000, so the four threads'
        // ranges never overlap; thread 1, for example, covers offsets 100000 to 101999.
        const CMagicNumber magic(0xB0000000u + static_cast<uint32_t>(t * 100000 + i), strName);
        // Each thread counts only in its own slot, so no counter is written by two threads, and
        // the counts are read only after every join.
        if (CMagicNumber::LookupName(magic.GetValue()) != strName) ++vecMismatches[t];
      }
    });
  }
  for (auto& thread : vecThreads) thread.join();
  for (int n : vecMismatches) EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
