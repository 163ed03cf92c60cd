// The spectrum collection: the index built from every summary format and block layout, the
// module key, the single-profile case, damaged summaries, and handing out spectra by index.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VUDA/VUDAGeneric/Factory.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAZel/ZelFactory.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"
#include "ZelCollectionProbe.h"
#include "ZelTestAnalysis.h"
#include "ZelTestSupport.h"
#include "tests/platform/TempDir.h"

namespace ZENIT::VUDA::READ {
namespace {

using TEST::CCollectionProbe;
using TEST::CTestAnalysis;
using TEST::EncodeSummary;
using TEST::Floats;
using TEST::SSummaryFields;
using ZRL::GENERIC::CBinary;

// Seconds per time tick: every expected retention time below is a tick count times this, e.g. 1000
// ticks give 0.064 s.
constexpr double TICK = 6.4e-5;

class ZelSpecCollectionTest : public ::testing::Test {
protected:
  // Each call writes into a fresh subdirectory (a0, a1, …) of the one temp directory, so cases run
  // in a loop never read one another's files.
  std::string Write(const CTestAnalysis& analysis) { return analysis.Write(m_temp / ("a" + std::to_string(m_nNext++))); }

  ZENIT::TEST::CTempDir m_temp;
  int m_nNext = 0;
};

// ---- Summary formats

struct SFormatCase {
  const char* szName;
  std::optional<uint32_t> format;  // the stored tag; none stores no format item
  SSummaryFields fields;
  // Expected for the second of two such summaries (so that position 1 differs from stored numbers).
  uint32_t nNumber;
  double dSeconds;
  std::vector<double> vecPrecursors;
  // Only the format 4 layouts, including tag 0 and no stored tag, expect a complete summary.
  bool bComplete;
};

// Arguments go in SSummaryFields' member order. The first field holds the 32-bit ticks of formats
// 1 to 3. In format 4, nLow and nHigh are the low and high halves of the ticks.
SSummaryFields Fields(uint32_t nTicks32, uint32_t nNumber, uint32_t nLow, uint32_t nHigh, CBinary binPrecursors) {
  return {nTicks32, nNumber, nLow, nHigh, std::move(binPrecursors)};
}

std::vector<SFormatCase> FormatCases() {
  // Two precursors shared by most cases; the expected doubles match exactly because both floats
  // are exact binary fractions.
  const CBinary binTwo = Floats({445.5f, 622.25f});
  return {
      // Numbered by position whatever is stored; ticks from the first field.
      {"format 1", 0xBFA00001, Fields(1000, 77, 5, 0, binTwo), 1, 1000 * TICK, {}, false},
      // The stored number; no precursors stored in this format.
      {"format 2", 0xBFA00002, Fields(1000, 77, 5, 0, binTwo), 77, 1000 * TICK, {}, false},
      // Precursors, but still the 32-bit ticks of the first field.
      {"format 3", 0xBFA00003, Fields(1000, 77, 5, 1, binTwo), 77, 1000 * TICK, {445.5, 622.25}, false},
      {"format 4", 0xBFA00004, Fields(1000, 77, 5000, 0, binTwo), 77, 5000 * TICK, {445.5, 622.25}, true},
      {"format 4 high ticks", 0xBFA00004, Fields(0, 77, 0, 1, binTwo), 77, 274877.906944, {445.5, 622.25}, true},
      {"format 4 no precursors", 0xBFA00004, Fields(1000, 77, 5000, 0, CBinary()), 77, 5000 * TICK, {}, true},
      // Bytes short of a whole float are not a precursor.
      {"format 4 ragged precursors", 0xBFA00004, Fields(1000, 77, 5000, 0, [] {
         // One whole float followed by two stray bytes: the reader must yield 445.5 alone and
         // ignore the ragged tail.
         CBinary b = Floats({445.5f});
         b << uint8_t{1} << uint8_t{2};
         return b;
       }()), 77, 5000 * TICK, {445.5}, true},
      {"newest tag 0", 0u, Fields(1000, 77, 5000, 0, binTwo), 77, 5000 * TICK, {445.5, 622.25}, true},
      {"no tag stored", std::nullopt, Fields(1000, 77, 5000, 0, binTwo), 77, 5000 * TICK, {445.5, 622.25}, true},
  };
}

TEST_F(ZelSpecCollectionTest, EveryFormatBuildsItsIndexEntries) {
  for (const SFormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.szName);
    // A case with no stored tag still encodes its records as tag 0, the layout the reader assumes
    // when the tag item is absent.
    const int32_t nFormat = static_cast<int32_t>(c.format.value_or(0));
    CTestAnalysis analysis;
    SSummaryFields first = c.fields;
    // The first record stores 500, so a position-numbered format shows 0 at index 0 while a
    // stored-number format shows 500.
    first.nNumber = 500;
    analysis.vecSummaries = {EncodeSummary(first, nFormat), EncodeSummary(c.fields, nFormat)};
    analysis.nSummaryFormat = c.format;
    CCollectionProbe probe(Write(analysis));
    ASSERT_EQ(probe.Count(), 2);
    const SZelSpectrumIndexEntry entry = probe.Entry(1);
    EXPECT_EQ(entry.m_nSpectrumNumber, c.nNumber);
    // The tolerance is relative (one part in 10^9), so it scales from 0.064 s up to the 274877 s
    // high-tick case.
    EXPECT_NEAR(entry.m_dRetentionTime, c.dSeconds, 1e-9 * c.dSeconds);
    EXPECT_EQ(entry.m_vecPrecursors, c.vecPrecursors);
    EXPECT_EQ(entry.m_nPrecursorCount, c.vecPrecursors.size());
    EXPECT_EQ(entry.m_bSummaryComplete, c.bComplete);
    EXPECT_FALSE(entry.m_bProfileOnly);
    EXPECT_EQ(entry.m_nAnalysisIdLow, CTestAnalysis::ANALYSIS_ID_LOW);
    EXPECT_EQ(entry.m_nAnalysisIdHigh, CTestAnalysis::ANALYSIS_ID_HIGH);
    EXPECT_EQ(entry.m_nModuleKey, CTestAnalysis::MODULE_KEY);
    // An absent tag compares unequal to the format 1 tag, so it expects the stored 500.
    EXPECT_EQ(probe.Entry(0).m_nSpectrumNumber, c.format == 0xBFA00001u ? 0u : 500u);
  }
}

TEST_F(ZelSpecCollectionTest, HighTicksGiveTheExactSeconds) {
  CTestAnalysis analysis;
  analysis.nSummaryFormat = 0xBFA00004;
  analysis.vecSummaries = {EncodeSummary(Fields(0, 1, 0, 1, CBinary()), SUMMARY_FORMAT_4),
                           EncodeSummary(Fields(0, 2, 0, 1, CBinary()), SUMMARY_FORMAT_4)};
  CCollectionProbe probe(Write(analysis));
  // nHigh = 1 with nLow = 0 is 2^32 ticks; 4294967296 × 6.4e-5 = 274877.906944 exactly, so the
  // high half must be shifted, not added.
  EXPECT_DOUBLE_EQ(probe.Entry(0).m_dRetentionTime, 274877.906944);
}

// ---- Where the summaries are

TEST_F(ZelSpecCollectionTest, SummariesAreFoundInEveryBlockLayout) {
  struct SCase {
    const char* szName;
    std::function<void(CTestAnalysis&)> layout;
    int32_t nCount;
    uint32_t nModuleKey;
  };
  const SCase arrCases[] = {
      {"single blocks", [](CTestAnalysis&) {}, 3, CTestAnalysis::MODULE_KEY},
      {"old single blocks", [](CTestAnalysis& a) { a.bOldSummaryBlocks = true; }, 3, CTestAnalysis::MODULE_KEY},
      // The collection answers alone: it is not merged with the single blocks.
      {"collection", [](CTestAnalysis& a) {
         // The collection holds only the first two of the three single summaries. A count of 2
         // proves the single blocks are ignored once a collection exists.
         a.binCollection = CTestAnalysis::Collection(2, {a.vecSummaries[0], a.vecSummaries[1]});
       }, 2, CTestAnalysis::MODULE_KEY},
      {"old collection", [](CTestAnalysis& a) {
         a.bOldSummaryBlocks = true;
         a.binCollection = CTestAnalysis::Collection(2, {a.vecSummaries[0], a.vecSummaries[1]});
       }, 2, CTestAnalysis::MODULE_KEY},
      {"empty collection", [](CTestAnalysis& a) { a.binCollection = CTestAnalysis::Collection(0, {}); }, 0,
       CTestAnalysis::MODULE_KEY},
      {"module kind 5000", [](CTestAnalysis& a) { a.nModuleKind = MODULE_KIND_SECONDARY; }, 3, CTestAnalysis::MODULE_KEY},
      {"no module block", [](CTestAnalysis& a) { a.nModuleKind.reset(); }, 3, 0},
      {"module of another kind", [](CTestAnalysis& a) { a.nModuleKind = 4000; }, 0, 0},
      {"no summaries", [](CTestAnalysis& a) { a.vecSummaries.clear(); }, 0, CTestAnalysis::MODULE_KEY},
  };
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CTestAnalysis analysis;
    analysis.AddSummaries(3, SUMMARY_FORMAT_4);
    c.layout(analysis);
    CCollectionProbe probe(Write(analysis));
    ASSERT_EQ(probe.Count(), c.nCount);
    if (c.nCount > 0) {
      EXPECT_EQ(probe.Entry(0).m_nModuleKey, c.nModuleKey);
      // AddSummaries stores numbers from 1, so the last entry's number equals the count in every
      // layout.
      EXPECT_EQ(probe.Entry(c.nCount - 1).m_nSpectrumNumber, static_cast<uint32_t>(c.nCount));
    }
  }
}

// ---- A lone spectrum with profile data

TEST_F(ZelSpecCollectionTest, LoneProfileSpectrumHasNoTimeAndNoLineData) {
  struct SCase {
    const char* szName;
    uint32_t nSpectra;
    bool bProfile;
    bool bProfileOnly;
  };
  const SCase arrCases[] = {
      {"one spectrum with profile", 1, true, true},
      {"one spectrum without profile", 1, false, false},
      {"two spectra with profiles", 2, true, false},
  };
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CTestAnalysis analysis;
    analysis.AddSummaries(c.nSpectra, SUMMARY_FORMAT_4);
    if (c.bProfile)
      for (uint32_t n = 1; n <= c.nSpectra; ++n) analysis.vecProfiles.push_back({n, CTestAnalysis::Text("profile")});
    CCollectionProbe probe(Write(analysis));
    const SZelSpectrumIndexEntry entry = probe.Entry(0);
    EXPECT_EQ(entry.m_bProfileOnly, c.bProfileOnly);
    // Only the lone profiled spectrum loses its time; otherwise the 1000 ticks AddSummaries stores
    // give 1000 × TICK.
    EXPECT_EQ(entry.m_dRetentionTime, c.bProfileOnly ? 0.0 : 1000 * TICK);
  }
}

// ---- Damaged summaries

// A format 4 summary whose precursor CBinary claims more bytes than the record holds.
CBinary OverlongPrecursors() {
  CBinary b = EncodeSummary(Fields(1, 1, 1, 0, Floats({1.0f})), SUMMARY_FORMAT_4);
  // The precursor count sits 44 bytes into an encoded format 4 record; overwriting it claims about
  // 4 GB of floats that the record does not hold.
  constexpr size_t PRECURSOR_COUNT_OFFSET = 11 * 4;
  const uint32_t nClaimed = 0xFFFFFFF0;
  // memcpy writes the count in the host's byte order, the same order the encoder used for the
  // intact fields.
  std::memcpy(b.GetData() + PRECURSOR_COUNT_OFFSET, &nClaimed, sizeof nClaimed);
  return b;
}

TEST_F(ZelSpecCollectionTest, DamagedSummariesFailWithoutReadingPastThem) {
  const CBinary binGood = EncodeSummary(Fields(1, 1, 1, 0, Floats({1.0f})), SUMMARY_FORMAT_4);
  struct SCase {
    const char* szName;
    std::function<void(CTestAnalysis&)> damage;
    uint32_t nCode;
  };
  const SCase arrCases[] = {
      {"record cut short", [&](CTestAnalysis& a) { a.vecSummaries[1] = CBinary(binGood.GetData(), 30); },
       ZRL::GENERIC::ZRLERR_READ_OUT_OF_BOUNDS},
      {"precursor count beyond the record", [](CTestAnalysis& a) { a.vecSummaries[1] = OverlongPrecursors(); },
       ZRL::GENERIC::ZRLERR_READ_OUT_OF_BOUNDS},
      {"collection count beyond its summaries", [&](CTestAnalysis& a) {
         // The collection claims a million summaries but carries two; the reader must not walk
         // past the second.
         a.binCollection = CTestAnalysis::Collection(1000000, {binGood, binGood});
       }, ZRL::GENERIC::ZRLERR_READ_OUT_OF_BOUNDS},
      {"summary format tag cut short", [](CTestAnalysis& a) {
         // With the regular tag removed, the only format item left is this one-byte block, too
         // short to hold a 32-bit tag.
         a.nSummaryFormat.reset();
         CBinary binShort;
         binShort << uint8_t{4};
         a.vecExtraBlocks.push_back({Tamrel::DATABLOCK_ANALYSIS_DATA_DATA, {a.ItemOptions(0, Tamrel::ITEM_SUMMARY_FORMAT), binShort}});
       }, ZRL::GENERIC::ZRLERR_READ_OUT_OF_BOUNDS},
  };
  // Registration is needed before CreateAnalysis below can open the written directory.
  RegisterZelFormat();
  for (const SCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CTestAnalysis analysis;
    analysis.nSummaryFormat = 0xBFA00004;
    analysis.vecSummaries = {binGood, binGood};
    c.damage(analysis);
    const std::string strDirectory = Write(analysis);
    // Building the index directly must throw with the library code; reaching the next line means
    // damage went unnoticed.
    try {
      CCollectionProbe probe(strDirectory);
      ADD_FAILURE() << "built an index of " << probe.Count() << " spectra";
    } catch (const ZRL::GENERIC::CZrlSuppException& e) {
      EXPECT_EQ(e.GetLibraryErrorCode(), c.nCode);
    }
    // Through the analysis: an error in the return code and no collection.
    std::shared_ptr<IAnalysis> spAnalysis;
    // Opening the analysis still succeeds: the damage surfaces only when the spectrum collection
    // is requested.
    ASSERT_TRUE(CreateAnalysis(spAnalysis, strDirectory).IsSuccess());
    std::shared_ptr<ISpecCollection> spCollection;
    EXPECT_TRUE(spAnalysis->GetSpecCollection(spCollection, ESpecCollectionKind::Spectra).HasError());
    EXPECT_EQ(spCollection, nullptr);
  }
}

// ---- Handing out spectra

TEST_F(ZelSpecCollectionTest, SpectrumIndexOutOfRangeLeavesTheHandle) {
  CTestAnalysis analysis;
  analysis.AddSummaries(2, SUMMARY_FORMAT_4);
  CCollectionProbe probe(Write(analysis));
  std::shared_ptr<ISpectrum> spSpectrum;
  // A valid fetch first, so the out-of-range calls below can be checked for leaving this handle
  // untouched.
  ASSERT_TRUE(probe.Collection().GetSpectrum(spSpectrum, 1).IsSuccess());
  const auto spPrevious = spSpectrum;
  ASSERT_NE(spPrevious, nullptr);
  // Covers negative, one past the end (count is 2) and both int32 extremes, so no index arithmetic
  // overflows into range.
  for (int32_t nIndex : {-1, 2, INT32_MAX, INT32_MIN}) {
    const CRetCode retCode = probe.Collection().GetSpectrum(spSpectrum, nIndex);
    EXPECT_TRUE(TEST::HoldsError<CVUDAInvalidIndex>(retCode, VUDAERR_SPECTRUM_INDEX)) << nIndex;
    // The error text names the failing method.
    EXPECT_STREQ(retCode.GetException()->what(), "CZelSpecCollection::GetSpectrum");
    EXPECT_EQ(spSpectrum, spPrevious);
  }

  CTestAnalysis empty;
  CCollectionProbe emptyProbe(Write(empty));
  EXPECT_EQ(emptyProbe.Count(), 0);
  // With no spectra even index 0 is out of range and reports the same error.
  EXPECT_TRUE(TEST::HoldsError<CVUDAInvalidIndex>(emptyProbe.Collection().GetSpectrum(spSpectrum, 0), VUDAERR_SPECTRUM_INDEX));
}

}  // namespace
}  // namespace ZENIT::VUDA::READ
