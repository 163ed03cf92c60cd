/*
 * Tests CVersionNumber. An unset number refuses every use, and each operation throws a library
 * error code of its own. Comparison goes by major then minor. The number is written as 4 bytes.
 * Reading from a CBinaryReader either learns the stored version, when the target is unset, or
 * checks it against the target, when the target is set.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ExpectZrl.h"
#include "ZRL/ZRLGeneric/BinaryReader.h"
#include "ZRL/ZRLGeneric/VersionNumber.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

using TEST::CatchZrl;
using TEST::ThrownCode;

TEST(VersionNumber, UnsetNumberRefusesEachOperationWithItsCode) {
  const CVersionNumber unset;
  const CVersionNumber set(1, 0);
  // Each case names an operation and the code ThrownCode must report when the operation runs
  // against the unset number.
  struct SCase {
    const char* pszName;
    std::function<void()> operation;
    int64_t nCode;
  } arrCases[] = {
      {"AsString", [&] { unset.AsString(); }, 23},
      {"AsLong", [&] { unset.AsLong(); }, 24},
      {"GetMajorNumber", [&] { unset.GetMajorNumber(); }, 25},
      {"GetMinorNumber", [&] { unset.GetMinorNumber(); }, 26},
      {"== unset left", [&] { (void)(unset == set); }, 27},
      {"== unset right", [&] { (void)(set == unset); }, 27},
      {"> unset", [&] { (void)(set > unset); }, 24},
      {"<<", [&] { CBinary b; b << unset; }, 28},
  };
  for (SCase& c : arrCases) EXPECT_EQ(ThrownCode(c.operation), c.nCode) << c.pszName;
}

TEST(VersionNumber, ComparesByMajorThenMinor) {
  // AsLong puts the major in the high 16 bits and the minor in the low 16 bits: 2.1 gives
  // 0x00020001.
  EXPECT_EQ(CVersionNumber(2, 1).AsLong(), 0x00020001u);
  EXPECT_TRUE(CVersionNumber(1, 1) == CVersionNumber(1, 1));
  EXPECT_FALSE(CVersionNumber(1, 1) == CVersionNumber(1, 0));
  // The major decides first, so 3.0 beats 2.65535 although that minor is the largest 16-bit value.
  EXPECT_TRUE(CVersionNumber(3, 0) > CVersionNumber(2, 65535));
  EXPECT_TRUE(CVersionNumber(0x8000, 0) > CVersionNumber(1, 0));  // unsigned comparison
  EXPECT_FALSE(CVersionNumber(1, 0) > CVersionNumber(1, 0));
  EXPECT_EQ(CVersionNumber(3, 1).AsString(), "V3.1");
}

TEST(VersionNumber, IsStoredAsMajorThenMinor) {
  CBinary binary;
  // 0x0102 and 0x0304 come out as bytes 02 01 04 03: major first, and each 16-bit half low byte
  // first.
  binary << CVersionNumber(0x0102, 0x0304);
  ASSERT_EQ(binary.GetSize(), 4u);
  EXPECT_EQ(binary.GetData()[0], 0x02);
  EXPECT_EQ(binary.GetData()[1], 0x01);
  EXPECT_EQ(binary.GetData()[2], 0x04);
  EXPECT_EQ(binary.GetData()[3], 0x03);
}

TEST(VersionNumber, ReadingIntoUnsetNumberLearnsTheStoredVersion) {
  CBinary binary;
  binary << CVersionNumber(7, 3);
  CBinaryReader reader(binary);
  CVersionNumber version;
  // A default-constructed number is unset, so this read fills it instead of checking it.
  reader >> version;
  ASSERT_TRUE(version.IsSet());
  EXPECT_EQ(version.GetMajorNumber(), 7);
  EXPECT_EQ(version.GetMinorNumber(), 3);
}

TEST(VersionNumber, ReadingIntoSetNumberChecksIt) {
  CBinary binary;
  // Two copies of V1.1 are written: the first read matches, and the second is read into a number
  // expecting V1.0.
  binary << CVersionNumber(1, 1) << CVersionNumber(1, 1);
  CBinaryReader reader(binary);
  CVersionNumber same(1, 1);
  reader >> same;
  CVersionNumber expected(1, 0);
  const auto e = CatchZrl([&] { reader >> expected; });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->GetLibraryErrorCode(), 29u);
  EXPECT_EQ(e->GetMessageText(),
            "Reading wrong CVersionNumber from CBinaryReader (Found V1.1 but expecting V1.0)");
  // Both 4-byte reads consumed their bytes; the failed read does not rewind.
  EXPECT_EQ(reader.GetOffset(), 8u);  // the bytes were consumed
  // A refused read leaves the target's own value in place, not the one found.
  EXPECT_EQ(expected.GetMinorNumber(), 0);
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
