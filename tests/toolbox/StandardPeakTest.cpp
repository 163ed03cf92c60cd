/*
 * Checks the presence flags of CStandardPeak. A fresh peak has none set. Each of the six double
 * setters stores its value and raises only its own flag, and the two index setters keep left and
 * right consistent. Flags are read through a table of pointers to members, so a count over all
 * eight shows whether a setter touched any other flag.
 */
#include "toolbox/StandardPeak.h"

#include <gtest/gtest.h>

#include <array>

using ZENIT::VNK::CStandardPeak;

namespace {

using FlagMember = bool CStandardPeak::*;
// Lists every presence flag of the peak, eight in all. A flag left out of this table is invisible
// to CountFlags, so a setter that raised it by mistake would still pass.
constexpr std::array<FlagMember, 8> c_allFlags = {
    &CStandardPeak::m_bHasExtra,     &CStandardPeak::m_bHasAbsIntensity,
    &CStandardPeak::m_bHasMass,      &CStandardPeak::m_bHasWidth,
    &CStandardPeak::m_bHasArea,      &CStandardPeak::m_bHasGoodness,
    &CStandardPeak::m_bHasLeftIndex, &CStandardPeak::m_bHasRightIndex};

int CountFlags(const CStandardPeak& peak) {
  int nSet = 0;
  for (FlagMember flag : c_allFlags) nSet += peak.*flag ? 1 : 0;
  return nSet;
}

}  // namespace

TEST(StandardPeak, NewPeakHasNoField) {
  EXPECT_EQ(CountFlags(CStandardPeak{}), 0);
}

TEST(StandardPeak, EachValueSetterSetsItsValueAndOnlyItsFlag) {
  struct Case {
    const char* szName;
    void (CStandardPeak::*setter)(double);
    double CStandardPeak::*value;
    FlagMember flag;
  };
  // Each row ties a setter to the value it must write and the one flag it may raise. The index
  // setters take integers and are tested separately.
  const Case cases[] = {
      {"extra", &CStandardPeak::SetExtra, &CStandardPeak::m_dExtra, &CStandardPeak::m_bHasExtra},
      {"absi", &CStandardPeak::SetAbsIntensity, &CStandardPeak::m_dAbsIntensity,
       &CStandardPeak::m_bHasAbsIntensity},
      {"mass", &CStandardPeak::SetMass, &CStandardPeak::m_dMass, &CStandardPeak::m_bHasMass},
      {"width", &CStandardPeak::SetWidth, &CStandardPeak::m_dWidth, &CStandardPeak::m_bHasWidth},
      {"area", &CStandardPeak::SetArea, &CStandardPeak::m_dArea, &CStandardPeak::m_bHasArea},
      {"goodness", &CStandardPeak::SetGoodness, &CStandardPeak::m_dGoodness,
       &CStandardPeak::m_bHasGoodness},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    CStandardPeak peak;
    (peak.*c.setter)(17.25);
    EXPECT_EQ(peak.*c.value, 17.25);
    EXPECT_TRUE(peak.*c.flag);
    EXPECT_EQ(CountFlags(peak), 1);
  }
}

TEST(StandardPeak, LeftIndexAloneMakesAOnePointPeak) {
  CStandardPeak peak;
  peak.SetLeftIndex(42);
  EXPECT_TRUE(peak.m_bHasLeftIndex);
  // Setting only the left index also marks a right index at the same position, so the peak spans
  // one point and exactly two flags are set.
  EXPECT_TRUE(peak.m_bHasRightIndex);
  EXPECT_EQ(peak.m_nLeftIndex, 42);
  EXPECT_EQ(peak.m_nRightIndex, 42);
  EXPECT_EQ(CountFlags(peak), 2);
}

TEST(StandardPeak, RightIndexSetAfterLeftWidensThePeakAndSetsOnlyItself) {
  CStandardPeak peak;
  peak.SetLeftIndex(10);
  peak.SetRightIndex(14);
  EXPECT_EQ(peak.m_nLeftIndex, 10);
  EXPECT_EQ(peak.m_nRightIndex, 14);

  CStandardPeak rightOnly;
  rightOnly.SetRightIndex(7);
  // A right index on its own does not invent a left one.
  EXPECT_FALSE(rightOnly.m_bHasLeftIndex);
  EXPECT_EQ(CountFlags(rightOnly), 1);
}
