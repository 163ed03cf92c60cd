/*
 * Checks how CStandardFinderResult ranks, trims and converts its list of CStandardPeak values. A
 * table maps each sort criterion from 0 to 11 to the setter, value member, presence flag and
 * direction it must use. Helpers build peaks whose other fields rank the opposite way and tag each
 * peak by its left index, so a test can follow every peak through Sort and PartialSortResize. The
 * tests cover the sorted flag and stored criterion after success, refusal and list replacement;
 * where peaks that lack a field or hold NaN end up; and conversion from CPeakFinderResult,
 * including how its double indices are rounded.
 */
#include "toolbox/PeakFinderResult.h"
#include "toolbox/StandardFinderResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

using ZENIT::VNK::CFinderPeak;
using ZENIT::VNK::CPeakFinderResult;
using ZENIT::VNK::CStandardFinderResult;
using ZENIT::VNK::CStandardPeak;

namespace {

using ValueSetter = void (CStandardPeak::*)(double);
using ValueMember = double CStandardPeak::*;
using FlagMember = bool CStandardPeak::*;

// Makes a goodness present but unrankable.
constexpr double c_dNaN = std::numeric_limits<double>::quiet_NaN();

// The field a criterion must rank by, and its direction.
struct CriterionCase {
  // Equals the entry's position in c_criteria, which Criterion relies on.
  std::int32_t nCriterion;
  ValueSetter setter;
  ValueMember value;
  FlagMember flag;
  bool bDescending;
};

// Even criteria rank descending and odd ones ascending; 10 and 11 rank by mass just as 0 and 1 do.
const CriterionCase c_criteria[] = {
    {0, &CStandardPeak::SetMass, &CStandardPeak::m_dMass, &CStandardPeak::m_bHasMass, true},
    {1, &CStandardPeak::SetMass, &CStandardPeak::m_dMass, &CStandardPeak::m_bHasMass, false},
    {2, &CStandardPeak::SetArea, &CStandardPeak::m_dArea, &CStandardPeak::m_bHasArea, true},
    {3, &CStandardPeak::SetArea, &CStandardPeak::m_dArea, &CStandardPeak::m_bHasArea, false},
    {4, &CStandardPeak::SetAbsIntensity, &CStandardPeak::m_dAbsIntensity,
     &CStandardPeak::m_bHasAbsIntensity, true},
    {5, &CStandardPeak::SetAbsIntensity, &CStandardPeak::m_dAbsIntensity,
     &CStandardPeak::m_bHasAbsIntensity, false},
    {6, &CStandardPeak::SetExtra, &CStandardPeak::m_dExtra, &CStandardPeak::m_bHasExtra, true},
    {7, &CStandardPeak::SetExtra, &CStandardPeak::m_dExtra, &CStandardPeak::m_bHasExtra, false},
    {8, &CStandardPeak::SetGoodness, &CStandardPeak::m_dGoodness, &CStandardPeak::m_bHasGoodness,
     true},
    {9, &CStandardPeak::SetGoodness, &CStandardPeak::m_dGoodness, &CStandardPeak::m_bHasGoodness,
     false},
    {10, &CStandardPeak::SetMass, &CStandardPeak::m_dMass, &CStandardPeak::m_bHasMass, true},
    {11, &CStandardPeak::SetMass, &CStandardPeak::m_dMass, &CStandardPeak::m_bHasMass, false},
};

// Indexes the table by position, so only 0 to 11 may be passed.
const CriterionCase& Criterion(std::int32_t nCriterion) { return c_criteria[nCriterion]; }

// Every value field set to -dOthers so that ranking by a wrong field gives the reverse order;
// the left index tags the peak so that its place can be followed.
CStandardPeak TaggedPeak(std::int32_t nTag, double dOthers) {
  CStandardPeak peak;
  // The setters run once per table entry, so mass is set four times and width is never set. Every
  // criterion field ends up present and equal to -dOthers.
  for (const CriterionCase& c : c_criteria) (peak.*c.setter)(-dOthers);
  peak.SetLeftIndex(nTag);
  return peak;
}

// Peaks tagged 0, 1, ... carrying the criterion's field with the given values; every other field
// ranks them the other way round.
std::vector<CStandardPeak> PeaksWith(const CriterionCase& c, const std::vector<double>& values) {
  std::vector<CStandardPeak> peaks;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The criterion's own field is then overwritten. For values {3, 1} it holds 3 and 1, while
    // every other field holds -3 and -1 and so ranks the peaks the other way.
    CStandardPeak peak = TaggedPeak(static_cast<std::int32_t>(i), values[i]);
    (peak.*c.setter)(values[i]);
    peaks.push_back(peak);
  }
  return peaks;
}

CStandardFinderResult ResultOf(const std::vector<CStandardPeak>& peaks) {
  CStandardFinderResult result;
  result.SetPeakList(peaks);
  return result;
}

std::vector<double> Values(const CStandardFinderResult& result, ValueMember value) {
  std::vector<double> values;
  for (const CStandardPeak& peak : result.GetPeakList()) values.push_back(peak.*value);
  return values;
}

std::vector<std::int32_t> Tags(const CStandardFinderResult& result) {
  std::vector<std::int32_t> tags;
  for (const CStandardPeak& peak : result.GetPeakList()) tags.push_back(peak.m_nLeftIndex);
  return tags;
}

// A long list where the goodness is missing or NaN in many peaks (never in the first), with
// repeated values among the rest: the shape that breaks a sort whose comparison is not a strict
// weak ordering.
std::vector<CStandardPeak> GappyGoodnessPeaks(std::int32_t nPeaks) {
  std::vector<CStandardPeak> peaks;
  for (std::int32_t i = 0; i < nPeaks; ++i) {
    CStandardPeak peak;
    peak.SetLeftIndex(i);
    // From index 1, every third peak has no goodness. Of the rest, peaks with i % 7 == 2 (such as
    // 2 and 9) hold NaN, and the others get (i * 37) % 101 / 10. So peak 3 gets 1.0 and peak 0
    // gets 0.0, which keeps the first peak rankable; the modulo makes values repeat in longer
    // lists.
    if (i % 3 == 1) {
      // no goodness
    } else if (i % 7 == 2) {
      peak.SetGoodness(c_dNaN);
    } else {
      peak.SetGoodness(static_cast<double>((i * 37) % 101) / 10.0);
    }
    peaks.push_back(peak);
  }
  return peaks;
}

bool Rankable(const CStandardPeak& peak) {
  // A present NaN goodness is as unrankable as a missing one.
  return peak.m_bHasGoodness && !std::isnan(peak.m_dGoodness);
}

// The documented place of peaks that cannot be ranked: after every rankable peak, in the order
// they had in the input. Checks that the output is a subset-permutation of the input in that shape.
void ExpectRankedThenUnranked(const std::vector<CStandardPeak>& input,
                              const CStandardFinderResult& result, bool bDescending,
                              std::size_t nExpectedSize) {
  // Builds the expected shape from the input: rankable goodness values sorted in the given
  // direction, and the tags of the other peaks in input order.
  std::vector<double> ranked;
  std::vector<std::int32_t> unranked;
  for (const CStandardPeak& peak : input) {
    if (Rankable(peak)) {
      ranked.push_back(peak.m_dGoodness);
    } else {
      unranked.push_back(peak.m_nLeftIndex);
    }
  }
  if (bDescending) {
    std::sort(ranked.begin(), ranked.end(), std::greater<>());
  } else {
    std::sort(ranked.begin(), ranked.end());
  }

  const std::vector<CStandardPeak> output = result.GetPeakList();
  ASSERT_EQ(output.size(), nExpectedSize);
  // seen requires each tag to lie within the input and appear once, so the output is made of
  // distinct input peaks.
  std::vector<bool> seen(input.size(), false);
  for (std::size_t i = 0; i < output.size(); ++i) {
    const CStandardPeak& peak = output[i];
    ASSERT_GE(peak.m_nLeftIndex, 0);
    ASSERT_LT(static_cast<std::size_t>(peak.m_nLeftIndex), input.size());
    EXPECT_FALSE(seen[peak.m_nLeftIndex]) << "peak " << peak.m_nLeftIndex << " twice";
    seen[peak.m_nLeftIndex] = true;
    // The first ranked.size() places must hold goodness values in sorted order; if nExpectedSize
    // is smaller, only the best values are compared. Later places must hold the unranked peaks in
    // input order, starting from the first.
    if (i < ranked.size()) {
      ASSERT_TRUE(Rankable(peak)) << "at " << i;
      EXPECT_EQ(peak.m_dGoodness, ranked[i]) << "at " << i;
    } else {
      EXPECT_EQ(peak.m_nLeftIndex, unranked[i - ranked.size()]) << "at " << i;
    }
  }
}

}  // namespace

TEST(StandardFinderResult, StartsEmptyUnsortedWithGoodnessCriterion) {
  const CStandardFinderResult result;
  EXPECT_EQ(result.GetNumberOfPeaks(), 0u);
  EXPECT_FALSE(result.IsSorted());
  EXPECT_EQ(result.GetSortCriterion(), 8);
}

TEST(StandardFinderResult, ClearAndListReplacementForgetTheOrder) {
  const std::vector<CStandardPeak> replacement = PeaksWith(Criterion(0), {1.0, 2.0});
  CStandardFinderResult result = ResultOf(PeaksWith(Criterion(4), {3.0, 1.0, 2.0}));
  ASSERT_TRUE(result.Sort(4));

  // Replacing the list drops the sorted flag and resets the criterion to 8, and it keeps the new
  // peaks in the order given.
  result.SetPeakList(replacement);
  EXPECT_FALSE(result.IsSorted());
  EXPECT_EQ(result.GetSortCriterion(), 8);
  EXPECT_EQ(Tags(result), (std::vector<std::int32_t>{0, 1}));

  ASSERT_TRUE(result.Sort(1));
  result.Clear();
  EXPECT_EQ(result.GetNumberOfPeaks(), 0u);
  EXPECT_FALSE(result.IsSorted());
  EXPECT_EQ(result.GetSortCriterion(), 8);
}

TEST(StandardFinderResult, CopyKeepsPeaksOrderAndCriterion) {
  // Criterion 3 ranks area ascending, so values 2, 9 and 4 in tags 0, 1 and 2 come out as tags 0,
  // 2, 1.
  CStandardFinderResult result = ResultOf(PeaksWith(Criterion(3), {2.0, 9.0, 4.0}));
  ASSERT_TRUE(result.Sort(3));

  CStandardFinderResult copy(result);
  CStandardFinderResult assigned;
  assigned = result;
  CStandardFinderResult& self = assigned;
  // Self-assignment through a reference must leave the peaks, the flag and the criterion intact.
  assigned = self;
  for (const CStandardFinderResult* pOther : {&copy, &assigned}) {
    EXPECT_EQ(Tags(*pOther), (std::vector<std::int32_t>{0, 2, 1}));
    EXPECT_TRUE(pOther->IsSorted());
    EXPECT_EQ(pOther->GetSortCriterion(), 3);
  }
}

TEST(StandardFinderResult, SortOrdersByTheCriterionFieldInItsDirection) {
  for (const CriterionCase& c : c_criteria) {
    SCOPED_TRACE(testing::Message() << "criterion " << c.nCriterion);
    CStandardFinderResult result = ResultOf(PeaksWith(c, {3.0, 1.0, 4.0, 5.0, 2.0}));
    // The flag is cleared first, so IsSorted being true afterwards must come from Sort.
    result.SetSorted(false);

    ASSERT_TRUE(result.Sort(c.nCriterion));
    EXPECT_TRUE(result.IsSorted());
    EXPECT_EQ(result.GetSortCriterion(), c.nCriterion);
    const std::vector<double> expected =
        c.bDescending ? std::vector<double>{5, 4, 3, 2, 1} : std::vector<double>{1, 2, 3, 4, 5};
    EXPECT_EQ(Values(result, c.value), expected);
  }
}

TEST(StandardFinderResult, SortRefusesWhenTheFirstPeakLacksTheField) {
  for (const CriterionCase& c : c_criteria) {
    SCOPED_TRACE(testing::Message() << "criterion " << c.nCriterion);
    std::vector<CStandardPeak> peaks = PeaksWith(c, {1.0, 3.0, 2.0});
    // Only the first peak loses the field. The refused sort keeps the input order and the unsorted
    // flag, but it still stores the criterion.
    peaks[0].*c.flag = false;
    CStandardFinderResult result = ResultOf(peaks);

    EXPECT_FALSE(result.Sort(c.nCriterion));
    EXPECT_EQ(Tags(result), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_FALSE(result.IsSorted());
    EXPECT_EQ(result.GetSortCriterion(), c.nCriterion);
  }
}

TEST(StandardFinderResult, SortRefusesValuesThatAreNoCriterion) {
  for (std::int32_t nCriterion : {12, 13, -1, std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(testing::Message() << "criterion " << nCriterion);
    CStandardFinderResult result = ResultOf(PeaksWith(Criterion(0), {1.0, 3.0, 2.0}));
    EXPECT_FALSE(result.Sort(nCriterion));
    // The invalid value is stored as given, even the most negative int32, and
    // SortCriteriaAvailable reports false for it.
    EXPECT_FALSE(result.SortCriteriaAvailable());
    EXPECT_EQ(Tags(result), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(result.GetSortCriterion(), nCriterion);
  }
}

TEST(StandardFinderResult, FailedSortNoLongerClaimsTheEarlierOrder) {
  std::vector<CStandardPeak> peaks = PeaksWith(Criterion(8), {0.2, 0.7});
  // Goodness 0.7 puts tag 1 first under criterion 8, so the later Sort(2) meets a first peak that
  // lacks area.
  peaks[1].m_bHasArea = false;  // first after sorting by goodness
  CStandardFinderResult result = ResultOf(peaks);
  ASSERT_TRUE(result.Sort(8));

  EXPECT_FALSE(result.Sort(2));
  // The refusal also clears the sorted flag left by Sort(8).
  EXPECT_FALSE(result.IsSorted());
  EXPECT_EQ(result.GetSortCriterion(), 2);
}

TEST(StandardFinderResult, CriterionAvailabilityIsDecidedByTheFirstPeakAlone) {
  CStandardPeak massOnly;
  massOnly.SetMass(100.0);
  CStandardPeak areaOnly;
  areaOnly.SetArea(5.0);
  CStandardFinderResult result = ResultOf({massOnly, areaOnly});

  // Only the first peak counts. massOnly has mass, so 0 is available; area is present only in the
  // second peak, so 2 is not. An empty list makes no criterion available.
  result.SetSortCriterion(0);
  EXPECT_TRUE(result.SortCriteriaAvailable());
  result.SetSortCriterion(2);
  EXPECT_FALSE(result.SortCriteriaAvailable());
  result.Clear();
  result.SetSortCriterion(0);
  EXPECT_FALSE(result.SortCriteriaAvailable());
}

TEST(StandardFinderResult, SortOfAnEmptyListSucceedsAndChangesNothing) {
  CStandardFinderResult result;
  // Sort on an empty list returns true, even for 99, but it neither sets the flag nor stores the
  // criterion.
  EXPECT_TRUE(result.Sort(3));
  EXPECT_FALSE(result.IsSorted());
  EXPECT_EQ(result.GetSortCriterion(), 8);
  EXPECT_TRUE(result.Sort(99));
}

TEST(StandardFinderResult, SortKeepsPeaksWithoutTheFieldBehindInTheirOrder) {
  // Both goodness directions must place the missing and NaN values last, in input order, across
  // 301 peaks.
  const std::vector<CStandardPeak> input = GappyGoodnessPeaks(301);
  for (std::int32_t nCriterion : {8, 9}) {
    SCOPED_TRACE(testing::Message() << "criterion " << nCriterion);
    CStandardFinderResult result = ResultOf(input);
    ASSERT_TRUE(result.Sort(nCriterion));
    EXPECT_TRUE(result.IsSorted());
    ExpectRankedThenUnranked(input, result, nCriterion == 8, input.size());
  }
}

TEST(StandardFinderResult, PartialSortResizeKeepsTheBestPeaksInOrder) {
  struct Case {
    std::int32_t nCriterion;
    std::int32_t nPeaks;
    std::vector<double> values;
    std::vector<double> expected;
  };
  // Examples: descending goodness keeps 0.9, 0.7 and 0.5 of five peaks; a count of 10 over three
  // peaks keeps all three; a count of 0 empties the list.
  const Case cases[] = {
      {8, 3, {0.1, 0.9, 0.5, 0.7, 0.3}, {0.9, 0.7, 0.5}},
      {4, 10, {2.0, 7.0, 5.0}, {7.0, 5.0, 2.0}},
      {9, 2, {0.4, 0.2, 0.8}, {0.2, 0.4}},
      {11, 3, {3.0, 1.0, 2.0}, {1.0, 2.0, 3.0}},
      {0, 0, {3.0, 1.0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "criterion " << c.nCriterion << " n " << c.nPeaks);
    const CriterionCase& criterion = Criterion(c.nCriterion);
    CStandardFinderResult result = ResultOf(PeaksWith(criterion, c.values));

    ASSERT_TRUE(result.PartialSortResize(c.nCriterion, c.nPeaks));
    EXPECT_TRUE(result.IsSorted());
    EXPECT_EQ(result.GetSortCriterion(), c.nCriterion);
    EXPECT_EQ(Values(result, criterion.value), c.expected);
  }
}

TEST(StandardFinderResult, PartialSortResizeFillsWithPeaksWithoutTheFieldLast) {
  const std::vector<CStandardPeak> input = GappyGoodnessPeaks(200);
  const auto nRankable =
      static_cast<std::size_t>(std::count_if(input.begin(), input.end(), Rankable));
  // The counts run from none, through fewer than the rankable peaks, past them (where unranked
  // peaks fill the rest in input order), up to the whole list.
  for (std::size_t nKeep : {std::size_t{0}, std::size_t{1}, nRankable / 2, nRankable,
                            nRankable + 7, input.size()}) {
    SCOPED_TRACE(testing::Message() << "keep " << nKeep);
    CStandardFinderResult result = ResultOf(input);
    ASSERT_TRUE(result.PartialSortResize(8, static_cast<std::int32_t>(nKeep)));
    ExpectRankedThenUnranked(input, result, true, nKeep);
  }
}

TEST(StandardFinderResult, PartialSortResizeRefusalsChangeNoPeak) {
  struct Case {
    const char* szName;
    std::int32_t nCriterion;
    std::int32_t nPeaks;
    bool bFirstLacksArea;
    std::int32_t nExpectedCriterion;
  };
  // Negative counts are refused before the criterion is stored, so it stays 8. The other two
  // refusals do store their criterion.
  const Case cases[] = {
      {"first peak lacks the field", 2, 1, true, 2},
      {"no criterion", 12, 1, false, 12},
      {"negative count", 2, -1, false, 8},
      {"most negative count", 2, std::numeric_limits<std::int32_t>::min(), false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    std::vector<CStandardPeak> peaks = PeaksWith(Criterion(2), {1.0, 3.0, 2.0});
    if (c.bFirstLacksArea) peaks[0].m_bHasArea = false;
    CStandardFinderResult result = ResultOf(peaks);

    EXPECT_FALSE(result.PartialSortResize(c.nCriterion, c.nPeaks));
    EXPECT_EQ(Tags(result), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_FALSE(result.IsSorted());
    EXPECT_EQ(result.GetSortCriterion(), c.nExpectedCriterion);
  }
}

TEST(StandardFinderResult, PartialSortResizeOfAnEmptyListSucceedsAndChangesNothing) {
  CStandardFinderResult result;
  // An empty list accepts even criterion 12 with a negative count, and it stores nothing.
  EXPECT_TRUE(result.PartialSortResize(2, 5));
  EXPECT_TRUE(result.PartialSortResize(12, -3));
  EXPECT_EQ(result.GetNumberOfPeaks(), 0u);
  EXPECT_FALSE(result.IsSorted());
  EXPECT_EQ(result.GetSortCriterion(), 8);
}

TEST(StandardFinderResult, ConversionTakesOverTheOrderOnlyOfASortedSource) {
  CPeakFinderResult source;
  source.SetSortCriterion(3);
  // The source's criterion 3 is taken over only once the source is marked sorted; until then the
  // result reports 8 and unsorted.
  EXPECT_EQ(CStandardFinderResult(source).GetSortCriterion(), 8);
  EXPECT_FALSE(CStandardFinderResult(source).IsSorted());

  source.SetSorted(true);
  EXPECT_EQ(CStandardFinderResult(source).GetSortCriterion(), 3);
  EXPECT_TRUE(CStandardFinderResult(source).IsSorted());
}

TEST(StandardFinderResult, ConversionTakesOverPresentValuesOnly) {
  CFinderPeak full;
  full.m_dExtra = 1.5;
  full.m_dAbsIntensity = 2.5;
  full.m_dMass = 3.5;
  full.m_dWidth = 4.5;
  full.m_dArea = 5.5;
  full.m_dGoodness = 6.5;
  full.m_bHasExtra = full.m_bHasAbsIntensity = full.m_bHasMass = true;
  full.m_bHasWidth = full.m_bHasArea = full.m_bHasGoodness = true;
  // sparse lacks extra, mass and area. Present fields must carry their values over and absent ones
  // stay absent. full sets no index, and the converted peak has none.
  CFinderPeak sparse = full;
  sparse.m_bHasExtra = sparse.m_bHasMass = sparse.m_bHasArea = false;
  CPeakFinderResult source;
  source.AddPeak(full);
  source.AddPeak(sparse);

  const std::vector<CStandardPeak> peaks = CStandardFinderResult(source).GetPeakList();
  ASSERT_EQ(peaks.size(), 2u);
  const CStandardPeak& a = peaks[0];
  EXPECT_TRUE(a.m_bHasExtra && a.m_bHasAbsIntensity && a.m_bHasMass && a.m_bHasWidth &&
              a.m_bHasArea && a.m_bHasGoodness);
  EXPECT_EQ(std::vector<double>({a.m_dExtra, a.m_dAbsIntensity, a.m_dMass, a.m_dWidth, a.m_dArea,
                                 a.m_dGoodness}),
            std::vector<double>({1.5, 2.5, 3.5, 4.5, 5.5, 6.5}));
  EXPECT_FALSE(a.m_bHasLeftIndex || a.m_bHasRightIndex);
  const CStandardPeak& b = peaks[1];
  EXPECT_FALSE(b.m_bHasExtra || b.m_bHasMass || b.m_bHasArea);
  EXPECT_TRUE(b.m_bHasAbsIntensity && b.m_bHasWidth && b.m_bHasGoodness);
}

TEST(StandardFinderResult, ConversionRoundsIndicesHalfUpAndDropsUnrepresentableOnes) {
  constexpr double c_dInf = std::numeric_limits<double>::infinity();
  // Marks an index that must be absent in the result; its value differs from every index that a
  // case expects.
  constexpr std::int32_t c_nAbsent = std::numeric_limits<std::int32_t>::min() + 7;
  struct Case {
    double dLeft;   // NaN with bHasLeft false means absent in the source
    bool bHasLeft;
    double dRight;
    bool bHasRight;
    std::int32_t nLeft;  // c_nAbsent: no index in the result
    std::int32_t nRight;
  };
  // Indices round by adding 0.5 and truncating toward zero: 2.5 gives 3, 2.49 gives 2, and -1.6
  // gives -1. A missing or unrepresentable right index takes the left's result, as the absent
  // right after 2.5 and the infinite right after 1.0 show. NaN, infinite or out-of-range values
  // leave the index absent when there is nothing to take over.
  const Case cases[] = {
      {2.5, true, 0.0, false, 3, 3},
      {2.49, true, 7.5, true, 2, 8},
      {-0.7, true, 0.0, false, 0, 0},   // -0.2 truncates toward zero
      {-1.6, true, -1.4, true, -1, 0},  // -1.1 and -0.9 truncate toward zero
      {0.0, false, 4.4, true, c_nAbsent, 4},
      {c_dNaN, true, 5.0, true, c_nAbsent, 5},
      {3e9, true, 0.0, false, c_nAbsent, c_nAbsent},
      {1.0, true, c_dInf, true, 1, 1},
      {-c_dInf, true, -3e9, true, c_nAbsent, c_nAbsent},
      {2147483647.4, true, 2147483647.6, true, 2147483647, 2147483647},
      {-2147483648.9, true, -2147483649.6, true, -2147483648, -2147483648},
  };
  // In the last two cases, 2147483647.6 rounds past the int32 maximum and -2147483649.6 past the
  // minimum, so each right index takes the left's value.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "left " << c.dLeft << " right " << c.dRight);
    CFinderPeak sourcePeak;
    sourcePeak.m_dLeftIndex = c.dLeft;
    sourcePeak.m_bHasLeftIndex = c.bHasLeft;
    sourcePeak.m_dRightIndex = c.dRight;
    sourcePeak.m_bHasRightIndex = c.bHasRight;
    CPeakFinderResult source;
    source.AddPeak(sourcePeak);

    const CStandardPeak peak = CStandardFinderResult(source).GetPeakList().at(0);
    // The presence flag is checked first, and the value is compared only when the index is
    // present.
    EXPECT_EQ(peak.m_bHasLeftIndex, c.nLeft != c_nAbsent);
    if (peak.m_bHasLeftIndex) {
      EXPECT_EQ(peak.m_nLeftIndex, c.nLeft);
    }
    EXPECT_EQ(peak.m_bHasRightIndex, c.nRight != c_nAbsent);
    if (peak.m_bHasRightIndex) {
      EXPECT_EQ(peak.m_nRightIndex, c.nRight);
    }
  }
}
