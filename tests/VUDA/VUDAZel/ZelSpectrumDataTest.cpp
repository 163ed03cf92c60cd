// A spectrum's data through the interfaces clients hold: data kinds and their views, the codes of
// what is missing or not provided, loading retention time and precursors from the line payload,
// and lying payloads arriving as failures in the return code.

#include "VUDA/VUDAZel/ZelSpectrumData.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SpecDataTestSupport.h"
#include "VUDA/VUDAGeneric/IVarTab.h"
#include "VUDA/VUDAZel/ZelSpecProxies.h"
#include "ZelTestSupport.h"
#include "zelwriter/LinePayload.h"
#include "zelwriter/ProfilePayload.h"

namespace ZENIT::VUDA::ZEL {
namespace {

using READ::ISpecData;
using READ::SZelSpectrumIndexEntry;
using TEST::CItemFile;
using TEST::CSpectrumCreates;
using TEST::HoldsError;
using ZRL::GENERIC::CBinary;

// Encodes a line payload with x range 50 to 1074 and scan factors 0.125 and 2.0, from which
// LINE_RETENTION_TIME is derived. It holds a scan-info sub-record, a precursor sub-record only
// when precursors are passed, and two peaks whose values are exact in float, so the doubles read
// back compare equal.
CBinary LinePayload(uint32_t nTicks, std::vector<float> vecPrecursors = {}) {
  ZELWRITER::CLinePayload payload;
  payload.m_nTicks = nTicks;
  payload.m_fXMin = 50.0f;
  payload.m_fXMax = 1074.0f;
  payload.m_fScanFactorA = 0.125f;
  payload.m_fScanFactorB = 2.0f;
  payload.m_vecSubRecords.push_back(ZELWRITER::MakeScanInfoSubRecord(1, 0));
  if (!vecPrecursors.empty())
    payload.m_vecSubRecords.push_back(ZELWRITER::MakePrecursorSubRecord(vecPrecursors, 0xBFA1));
  payload.m_vecPeaks = {{301.25f, 1000.0f}, {342.5f, 2753.5f}};
  return payload.Encode();
}

// Five intensities starting at index 1000, 10 points per unit: the tests read x as 100.0 to 100.4,
// that is (1000 + i) / 10 for i = 0 to 4, and y exactly as listed, zeros included.
CBinary ProfilePayload() {
  ZELWRITER::CProfilePayload payload;
  payload.m_nFirstIndex = 1000;
  payload.m_nPointsPerUnit = 10;
  payload.m_vecIntensities = {5, 0, 0, 7, 0};
  payload.m_bZeroRun = true;
  return payload.Encode();
}

// Retention time of LinePayload(892345): ticks x 64 us less (1074 - 50) x 2 x 0.125 x 1e-6.
constexpr double LINE_RETENTION_TIME = 57.109823855811555;

class ZelSpectrumDataTest : public ::testing::Test {
protected:
  // Spectrum 3 has line and profile data, 4 only line data, 5 only profile data; 6 has a profile
  // and 7 a line payload that lie about their sizes.
  void SetUp() override {
    // The running test's name is handed to CItemFile, so each test builds its own container.
    CItemFile file(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The precursors are not in ascending order; the case table expects them back as written,
    // 622.25 then 400.25.
    file.Add(3, Tamrel::ITEM_LINE_SPECTRUM, LinePayload(892345, {622.25f, 400.25f}));
    file.Add(3, Tamrel::ITEM_PROFILE_SPECTRUM, ProfilePayload());
    file.Add(4, Tamrel::ITEM_LINE_SPECTRUM, LinePayload(892345));
    file.Add(5, Tamrel::ITEM_PROFILE_SPECTRUM, ProfilePayload());
    CBinary binLying = ProfilePayload();
    // The word is patched in the encoded bytes; LyingPayloadArrivesInTheReturnCode expects reading
    // this profile to fail with VUDAERR_ZRL_READ.
    TEST::PatchWord(binLying, 21, 900);
    file.Add(6, Tamrel::ITEM_PROFILE_SPECTRUM, binLying);
    // One precursor gives this payload a precursor sub-record; the case table expects the entry's
    // own values for spectrum 7, with both requests still succeeding.
    CBinary binLyingLine = LinePayload(892345, {1.0f});
    TEST::PatchWord(binLyingLine, 14, 1000);
    file.Add(7, Tamrel::ITEM_LINE_SPECTRUM, binLyingLine);
    m_spTamrel = file.Open();
  }

  // Wraps a new CZelSpectrumData in the proxy clients hold, passing m_creates for both of its last
  // two parameters; each call makes a separate spectrum over the shared container.
  std::shared_ptr<CReadSpectrumProxy> Spectrum(const SZelSpectrumIndexEntry& entry) {
    return std::make_shared<CReadSpectrumProxy>(
        std::make_shared<CZelSpectrumData>(m_spTamrel, entry, &m_creates, &m_creates));
  }

  READ::CSharedTamrel m_spTamrel;
  CSpectrumCreates m_creates;
};

TEST_F(ZelSpectrumDataTest, DeliversLineAndProfileArraysThroughTheirViews) {
  auto spSpectrum = Spectrum(CItemFile::Entry(3));
  std::shared_ptr<ISpecData> spLine, spProfile;
  // The line kind is requested before the profile kind; the profile view's GetXMinMax below needs
  // that, as ExtremesThroughAProfileViewNeedTheLineData shows by leaving it out.
  ASSERT_TRUE(spSpectrum->GetSpecData(spLine, DATA_KIND_LINE).IsSuccess());
  ASSERT_TRUE(spSpectrum->GetSpecData(spProfile, DATA_KIND_PROFILE).IsSuccess());
  ASSERT_NE(spLine, nullptr);
  ASSERT_NE(spProfile, nullptr);

  std::vector<double> vecX, vecY;
  EXPECT_TRUE(spLine->GetXValues(vecX, UNIT_DEFAULT).IsSuccess());
  EXPECT_TRUE(spLine->GetYValues(vecY).IsSuccess());
  EXPECT_EQ(vecX, (std::vector<double>{301.25, 342.5}));
  EXPECT_EQ(vecY, (std::vector<double>{1000.0, 2753.5}));
  // The same vectors are reused: the profile's five values replace the line's two rather than
  // being appended.
  EXPECT_TRUE(spProfile->GetXValues(vecX, UNIT_DEFAULT).IsSuccess());
  EXPECT_TRUE(spProfile->GetYValues(vecY).IsSuccess());
  EXPECT_EQ(vecX, (std::vector<double>{100.0, 100.1, 100.2, 100.3, 100.4}));
  EXPECT_EQ(vecY, (std::vector<double>{5, 0, 0, 7, 0}));

  // The extremes are the line header's, whichever view is asked.
  double dMin = 0.0, dMax = 0.0;
  EXPECT_TRUE(spProfile->GetXMinMax(dMin, dMax, UNIT_DEFAULT).IsSuccess());
  // 50 and 1074 are LinePayload's m_fXMin and m_fXMax, not the profile's 100.0 and 100.4.
  EXPECT_EQ(dMin, 50.0);
  EXPECT_EQ(dMax, 1074.0);
}

TEST_F(ZelSpectrumDataTest, OperationsNotProvidedAnswerTheirCodes) {
  auto spSpectrum = Spectrum(CItemFile::Entry(3));
  std::shared_ptr<ISpecData> spLine, spProfile;
  ASSERT_TRUE(spSpectrum->GetSpecData(spLine, DATA_KIND_LINE).IsSuccess());
  ASSERT_TRUE(spSpectrum->GetSpecData(spProfile, DATA_KIND_PROFILE).IsSuccess());

  std::shared_ptr<ISpecData> spSome = spLine;
  // With no kind given, the call fails and also resets a pointer that held the line view.
  EXPECT_TRUE(HoldsError<CVUDANotImplException>(spSpectrum->GetSpecData(spSome), VUDAERR_NO_DATA_KIND));
  EXPECT_EQ(spSome, nullptr);
  spSome = spLine;
  // Kind 3 succeeds without touching the pointer.
  EXPECT_TRUE(spSpectrum->GetSpecData(spSome, 3).IsSuccess());
  EXPECT_EQ(spSome, spLine);

  // The outputs are filled beforehand so the checks show that each failing call sets them to null.
  auto spCalibration = std::make_shared<READ::ISpecCalibration>();
  EXPECT_TRUE(HoldsError<CVUDANotImplException>(spSpectrum->GetCalibration(spCalibration), VUDAERR_NOT_IMPLEMENTED));
  EXPECT_EQ(spCalibration, nullptr);
  spCalibration = std::make_shared<READ::ISpecCalibration>();
  EXPECT_TRUE(
      HoldsError<CVUDANotImplException>(spSpectrum->GetCalibration(spCalibration, "x"), VUDAERR_NOT_IMPLEMENTED));
  EXPECT_EQ(spCalibration, nullptr);
  auto spProcessed = std::make_shared<READ::IProcessedSpectrum>();
  EXPECT_TRUE(HoldsError<CVUDANotImplException>(spSpectrum->GetProcessed(spProcessed), VUDAERR_NOT_IMPLEMENTED));
  EXPECT_EQ(spProcessed, nullptr);

  int32_t nID = 7;
  std::string strTitle = "x";
  EXPECT_TRUE(spSpectrum->GetSpectrumID(nID).IsSuccess());
  EXPECT_TRUE(spSpectrum->GetTitle(strTitle).IsSuccess());
  // Success overwrites both prefilled values: 7 becomes 0 and "x" becomes empty.
  EXPECT_EQ(nID, 0);
  EXPECT_EQ(strTitle, "");

  for (const auto& spView : {spLine, spProfile}) {
    std::vector<double> vecX = {-1.0};
    EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spView->GetXValues(vecX, 2), VUDAERR_UNIT));
    EXPECT_EQ(vecX, std::vector<double>{-1.0});
    double dMin = -1.0, dMax = -1.0;
    // Unit 0 is rejected just as 2 is above, and dMin keeps its -1.
    EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spView->GetXMinMax(dMin, dMax, 0), VUDAERR_UNIT));
    EXPECT_EQ(dMin, -1.0);
    // Unlike the rejected GetXMinMax, this failure writes 0 into both outputs.
    EXPECT_TRUE(HoldsError<CVUDANotImplException>(spView->GetYMinMax(dMin, dMax), VUDAERR_NOT_IMPLEMENTED));
    EXPECT_EQ(dMin, 0.0);
    EXPECT_EQ(dMax, 0.0);
    std::vector<double> vecY;
    EXPECT_TRUE(HoldsError<CVUDANotImplException>(spView->GetYInterval(vecY, 0, 1, UNIT_DEFAULT),
                                                  VUDAERR_NOT_IMPLEMENTED));
    // With unit 2 the unit check answers before the not-implemented one.
    EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spView->GetYInterval(vecY, 0, 1, 2), VUDAERR_UNIT));
    // A success after a failure comes back clean.
    EXPECT_TRUE(spView->GetYValues(vecY).IsSuccess());
  }
}

// Taking hands the decoded arrays over instead of copying them; the view then holds no data of
// its kind, until the spectrum is asked for that kind again. A wrong unit moves nothing.
TEST_F(ZelSpectrumDataTest, TakingTheArraysHandsThemOverAndLeavesTheKindToBeReadAgain) {
  auto spSpectrum = Spectrum(CItemFile::Entry(3));
  std::shared_ptr<ISpecData> spProfile;
  ASSERT_TRUE(spSpectrum->GetSpecData(spProfile, DATA_KIND_PROFILE).IsSuccess());
  std::vector<double> vecX{9.0}, vecY{9.0};
  EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spProfile->TakeXYValues(vecX, vecY, UNIT_DEFAULT + 1), VUDAERR_UNIT));
  EXPECT_EQ(vecX, std::vector<double>{9.0});
  // The prefilled {9.0} in each vector is replaced, not appended to.
  EXPECT_TRUE(spProfile->TakeXYValues(vecX, vecY, UNIT_DEFAULT).IsSuccess());
  EXPECT_EQ(vecX, (std::vector<double>{100.0, 100.1, 100.2, 100.3, 100.4}));
  EXPECT_EQ(vecY, (std::vector<double>{5, 0, 0, 7, 0}));

  std::vector<double> vecAgain;
  EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spProfile->GetXValues(vecAgain, UNIT_DEFAULT), VUDAERR_NO_PROFILE_DATA));
  EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spProfile->TakeXYValues(vecAgain, vecAgain, UNIT_DEFAULT),
                                            VUDAERR_NO_PROFILE_DATA));
  std::shared_ptr<ISpecData> spAgain;
  ASSERT_TRUE(spSpectrum->GetSpecData(spAgain, DATA_KIND_PROFILE).IsSuccess());
  EXPECT_TRUE(spAgain->GetYValues(vecAgain).IsSuccess());
  EXPECT_EQ(vecAgain, vecY);
}

TEST_F(ZelSpectrumDataTest, MissingDataIsReportedAndItsViewSaysSo) {
  auto spSpectrum = Spectrum(CItemFile::Entry(4));
  std::shared_ptr<ISpecData> spProfile;
  const CRetCode result = spSpectrum->GetSpecData(spProfile, DATA_KIND_PROFILE);
  // The message is compared whole, trailing space included; this overload checks no class, so the
  // dynamic_cast below does that.
  EXPECT_TRUE(HoldsError(result, VUDAERR_GENERAL,
                         "CZelSpecDataImpl::CZelSpecDataImpl Analysis 74565/2 spectrum 2010/4 not found "));
  EXPECT_NE(dynamic_cast<const CVUDAZrlException*>(result.GetException().get()), nullptr);
  // Even on failure a view is handed back, and it reports the missing profile for both arrays.
  ASSERT_NE(spProfile, nullptr);
  std::vector<double> vecValues;
  EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spProfile->GetXValues(vecValues, UNIT_DEFAULT), VUDAERR_NO_PROFILE_DATA));
  EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spProfile->GetYValues(vecValues), VUDAERR_NO_PROFILE_DATA));

  auto spOnlyProfile = Spectrum(CItemFile::Entry(5));
  std::shared_ptr<ISpecData> spLine;
  // Without the profile-only flag, a missing line item fails as a CVUDAZrlException with
  // VUDAERR_GENERAL, yet a view is still returned.
  EXPECT_TRUE(HoldsError<CVUDAZrlException>(spOnlyProfile->GetSpecData(spLine, DATA_KIND_LINE), VUDAERR_GENERAL));
  ASSERT_NE(spLine, nullptr);
  EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spLine->GetYValues(vecValues), VUDAERR_NO_LINE_DATA));
}

TEST_F(ZelSpectrumDataTest, ExtremesThroughAProfileViewNeedTheLineData) {
  auto spSpectrum = Spectrum(CItemFile::Entry(3));
  std::shared_ptr<ISpecData> spProfile;
  ASSERT_TRUE(spSpectrum->GetSpecData(spProfile, DATA_KIND_PROFILE).IsSuccess());
  double dMin = -1.0, dMax = -1.0;
  // Only the profile kind was requested, so the line data is not loaded even though spectrum 3 has
  // it.
  EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spProfile->GetXMinMax(dMin, dMax, UNIT_DEFAULT), VUDAERR_NO_LINE_DATA));
  // The missing line data is reported before the not-implemented code, and here dMin stays -1.
  EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spProfile->GetYMinMax(dMin, dMax), VUDAERR_NO_LINE_DATA));
  EXPECT_EQ(dMin, -1.0);
}

TEST_F(ZelSpectrumDataTest, LyingPayloadArrivesInTheReturnCode) {
  auto spSpectrum = Spectrum(CItemFile::Entry(6));
  std::shared_ptr<ISpecData> spProfile;
  EXPECT_TRUE(HoldsError<CVUDAZrlException>(spSpectrum->GetSpecData(spProfile, DATA_KIND_PROFILE), VUDAERR_ZRL_READ));
  ASSERT_NE(spProfile, nullptr);
  std::vector<double> vecX;
  EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spProfile->GetXValues(vecX, UNIT_DEFAULT), VUDAERR_NO_PROFILE_DATA));
}

TEST_F(ZelSpectrumDataTest, IncompleteSummaryTakesRetentionTimeAndPrecursorsFromTheLinePayload) {
  // 12.5 and {111.0} are the index entry's own values; LINE_RETENTION_TIME and {622.25, 400.25}
  // come from the line payload.
  struct Case {
    const char* szName;
    uint32_t nSpectrum;
    bool bSummaryComplete;
    bool bProfileOnly;
    double dRetentionTime;
    std::vector<double> vecPrecursors;
  };
  // Profile-only keeps the entry's retention time but still takes the precursors from the line
  // payload; spectrum 5's absent and spectrum 7's damaged payload leave the entry's values, with
  // success returned.
  const Case cases[] = {
      {"complete summary stands", 3, true, false, 12.5, {111.0}},
      {"incomplete summary replaced", 3, false, false, LINE_RETENTION_TIME, {622.25, 400.25}},
      {"no precursor sub-record: none", 4, false, false, LINE_RETENTION_TIME, {}},
      {"profile-only keeps its retention time", 3, false, true, 12.5, {622.25, 400.25}},
      {"no line payload: the summary stands", 5, false, false, 12.5, {111.0}},
      {"lying line payload: the summary stands", 7, false, false, 12.5, {111.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    SZelSpectrumIndexEntry entry = CItemFile::Entry(c.nSpectrum, c.bSummaryComplete);
    entry.m_bProfileOnly = c.bProfileOnly;
    auto spSpectrum = Spectrum(entry);
    std::vector<double> vecPrecursors;
    double dSeconds = -1.0;
    // Either order of the two requests loads the same values.
    EXPECT_TRUE(spSpectrum->GetPrecursors(vecPrecursors).IsSuccess());
    EXPECT_TRUE(spSpectrum->GetRetentionTime(dSeconds).IsSuccess());
    // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place from
    // LINE_RETENTION_TIME.
    EXPECT_DOUBLE_EQ(dSeconds, c.dRetentionTime);
    EXPECT_EQ(vecPrecursors, c.vecPrecursors);
  }
}

// With the profile-only flag, the line request fails as a CVUDAInvalidIndex with
// VUDAERR_NO_LINE_DATA rather than as spectrum 5's CVUDAZrlException, and the pointer passed in is
// left untouched.
TEST_F(ZelSpectrumDataTest, ProfileOnlySpectrumHasNoLineData) {
  SZelSpectrumIndexEntry entry = CItemFile::Entry(5, false);
  entry.m_bProfileOnly = true;
  entry.m_dRetentionTime = 0.0;
  auto spSpectrum = Spectrum(entry);
  // A proxy over no data, placed in the pointer beforehand so the check can show that the failing
  // call leaves it there.
  auto spUntouched = std::make_shared<CReadSpecDataProxy>(nullptr, DATA_KIND_LINE);
  std::shared_ptr<ISpecData> spLine = spUntouched;
  EXPECT_TRUE(HoldsError<CVUDAInvalidIndex>(spSpectrum->GetSpecData(spLine, DATA_KIND_LINE), VUDAERR_NO_LINE_DATA));
  EXPECT_EQ(spLine, spUntouched);
  double dSeconds = -1.0;
  EXPECT_TRUE(spSpectrum->GetRetentionTime(dSeconds).IsSuccess());
  // The entry's 0.0 is returned as it is, and as a success.
  EXPECT_EQ(dSeconds, 0.0);
  std::shared_ptr<ISpecData> spProfile;
  EXPECT_TRUE(spSpectrum->GetSpecData(spProfile, DATA_KIND_PROFILE).IsSuccess());
}

TEST_F(ZelSpectrumDataTest, ViewsKeepTheSpectrumAlive) {
  std::shared_ptr<ISpecData> spProfile;
  {
    // The proxy is destroyed at the end of this block; the profile view alone must still read its
    // five intensities.
    auto spSpectrum = Spectrum(CItemFile::Entry(3));
    ASSERT_TRUE(spSpectrum->GetSpecData(spProfile, DATA_KIND_PROFILE).IsSuccess());
  }
  std::vector<double> vecY;
  EXPECT_TRUE(spProfile->GetYValues(vecY).IsSuccess());
  EXPECT_EQ(vecY.size(), 5u);
}

}  // namespace
}  // namespace ZENIT::VUDA::ZEL
