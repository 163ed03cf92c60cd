// Analyses written by the writer, read through the analysis data interface as clients read them:
// every layout variant must give back the scans that were written.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "VUDA/VUDAGeneric/Factory.h"
#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/IMethodName.h"
#include "VUDA/VUDAGeneric/ISample.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAGeneric/ISpecData.h"
#include "VUDA/VUDAGeneric/ISpectrum.h"
#include "VUDA/VUDAGeneric/IVarTab.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAZel/ZelFactory.h"
#include "tests/platform/TempDir.h"
#include "tests/zelwriter/LayoutVariants.h"
#include "zelwriter/AnalysisWriter.h"
#include "zelwriter/SpectrumSummary.h"

namespace ZENIT::ZELWRITER {
namespace {

using namespace ZENIT::VUDA::READ;
using ZENIT::TEST::CTempDir;

// Registers the ZEL format once for the suite, before any test runs, so that CreateAnalysis can
// open the written directories.
class ReadBack : public ::testing::Test {
protected:
  static void SetUpTestSuite() { VUDA::RegisterZelFormat(); }
};

// The retention time readers compute from a line payload, for summaries that are not final:
// ticks of 64 us less the scan's own duration, with the constants in single precision.
double LinePayloadSeconds(const SSyntheticSpectrum& s, float fScanFactorA, float fScanFactorB) {
  // The constants are rounded to float, then widened, so the expected seconds match a reader
  // working with single-precision constants. Only the low 32 bits of ticks count: at dStartSeconds
  // 300000, ticks are about 4.69e9, above 2^32, and are truncated.
  const double dTick = static_cast<float>(6.4e-5);
  const double dMicro = static_cast<float>(1e-6);
  return static_cast<double>(static_cast<uint32_t>(s.nTicks)) * dTick -
         (static_cast<double>(s.fXMax) - static_cast<double>(s.fXMin)) * fScanFactorB * fScanFactorA * dMicro;
}

// Returns an empty map when the spectrum has no var tab, so the count check fails instead of
// crashing. Parameters sharing a display name overwrite each other and would lower the count.
std::map<std::string, VUDA::CParameter> ParametersByDisplayName(ISpectrum& spectrum) {
  std::shared_ptr<IVarTab> spVarTab;
  EXPECT_TRUE(spectrum.GetVarTab(spVarTab).IsSuccess());
  std::map<std::string, VUDA::CParameter> mapParameters;
  if (!spVarTab) return mapParameters;
  int32_t nCount = 0;
  EXPECT_TRUE(spVarTab->GetParameterCount(nCount).IsSuccess());
  for (int32_t i = 0; i < nCount; ++i) {
    VUDA::CParameter parameter;
    EXPECT_TRUE(spVarTab->GetParameterAt(parameter, i).IsSuccess());
    mapParameters[parameter.GetAttribute("displayname")] = parameter;
  }
  return mapParameters;
}

void ExpectSpectrum(ISpecCollection& collection, int32_t nIndex, const SSyntheticSpectrum& expected,
                    const SAnalysisSettings& settings) {
  SCOPED_TRACE(testing::Message() << "spectrum " << nIndex);
  std::shared_ptr<ISpectrum> spSpectrum;
  ASSERT_TRUE(collection.GetSpectrum(spSpectrum, nIndex).IsSuccess());
  ASSERT_NE(spSpectrum, nullptr);

  double dSeconds = -1.0;
  EXPECT_TRUE(spSpectrum->GetRetentionTime(dSeconds).IsSuccess());
  // Format 4 and later give the retention time from the full ticks at 64 µs each. Older formats
  // give it from the line payload with scan factor A at 0.5, and B at 0.25 for scan mode 1 or
  // 0.125 otherwise.
  if (SummaryFormatAtLeast(settings.nSummaryFormat, SUMMARY_FORMAT_4)) {
    EXPECT_NEAR(dSeconds, static_cast<double>(expected.nTicks) * 6.4e-5, 1e-9);
  } else {
    const float fB = expected.nScanMode == 1 ? 0.25f : 0.125f;
    EXPECT_NEAR(dSeconds, LinePayloadSeconds(expected, 0.5f, fB), 1e-9);
  }

  std::vector<double> vecPrecursors;
  EXPECT_TRUE(spSpectrum->GetPrecursors(vecPrecursors).IsSuccess());
  // Precursors are widened from float to double, so exact equality holds.
  EXPECT_EQ(vecPrecursors, std::vector<double>(expected.vecPrecursors.begin(), expected.vecPrecursors.end()));

  std::shared_ptr<ISpecData> spLine;
  // Index 1 is checked against the line peaks here and index 2 against the profile.
  ASSERT_TRUE(spSpectrum->GetSpecData(spLine, 1).IsSuccess());
  std::vector<double> vecX, vecY;
  EXPECT_TRUE(spLine->GetXValues(vecX, 1).IsSuccess());
  EXPECT_TRUE(spLine->GetYValues(vecY).IsSuccess());
  ASSERT_EQ(vecX.size(), expected.vecPeaks.size());
  ASSERT_EQ(vecY.size(), expected.vecPeaks.size());
  for (size_t k = 0; k < vecX.size(); ++k) {
    EXPECT_EQ(vecX[k], expected.vecPeaks[k].fMass);
    EXPECT_EQ(vecY[k], expected.vecPeaks[k].fIntensity);
  }

  if (settings.eProfile != EProfileCoding::None) {
    std::shared_ptr<ISpecData> spProfile;
    ASSERT_TRUE(spSpectrum->GetSpecData(spProfile, 2).IsSuccess());
    EXPECT_TRUE(spProfile->GetXValues(vecX, 1).IsSuccess());
    EXPECT_TRUE(spProfile->GetYValues(vecY).IsSuccess());
    ASSERT_EQ(vecX.size(), expected.vecProfile.size());
    ASSERT_EQ(vecY.size(), expected.vecProfile.size());
    for (size_t k = 0; k < vecX.size(); ++k) {
      // Point k lies at (first index + k) / points per unit, e.g. first index 1000 at 10 points
      // per unit gives 100.5 for k = 5; the tolerance is relative.
      const double dMass = static_cast<double>(expected.nFirstIndex + static_cast<int64_t>(k)) / expected.nPointsPerUnit;
      ASSERT_NEAR(vecX[k], dMass, 1e-9 * dMass) << "point " << k;
      ASSERT_EQ(vecY[k], expected.vecProfile[k]) << "point " << k;
    }
  }

  // Described values of a usable type become parameters; the undescribed ID and the type-3
  // variable do not.
  const auto mapParameters = ParametersByDisplayName(*spSpectrum);
  // MS/MS scans carry two parameters more than full scans.
  EXPECT_EQ(mapParameters.size(), expected.nMsLevel == 1 ? 13u : 15u);
  auto text = [&](const std::string& strName) {
    const auto it = mapParameters.find(strName);
    // A missing parameter shows up as "<missing>" in the mismatch message.
    return it == mapParameters.end() ? std::string("<missing>") : it->second.GetAttribute("value");
  };
  EXPECT_EQ(text("Ion Polarity"), expected.bNegative ? "Negative" : "Positive");
  EXPECT_EQ(text("Ion Source Type"), "ESI");
  EXPECT_EQ(text("Instrument Type"), "Trap B");
  // Modes 1 and 2 have names. Any other mode is shown as a formatted number, and the test expects
  // that mode to be 4.
  EXPECT_EQ(text("Scan Mode"), expected.nScanMode == 1   ? "Normal"
                               : expected.nScanMode == 2 ? "Enhanced"
                                                         : "4.000000");
  // The text is "0", the MS level, then "ff".
  EXPECT_EQ(text("Trap Flags"), "0" + std::to_string(expected.nMsLevel) + "ff");
  // Acquired 2024-03-15 09:30:00; 300000 s later is 2024-03-18 20:50.
  const bool bDaysLater = expected.nTicks * 6.4e-5 > 299999.0;
  // Only the "64-bit ticks" variant has scans past 299999 s; the hour of an earlier time is padded
  // with a blank.
  EXPECT_EQ(text("Acq Date"), bDaysLater ? "18.03.2024" : "15.03.2024");
  EXPECT_EQ(text("Acq Time"), bDaysLater ? "20:50" : " 9:30");
  EXPECT_EQ(text("Instrument"), "3");
  if (const auto it = mapParameters.find("Ion Polarity"); it != mapParameters.end()) {
    // An internal name appears only with var tab version 1.1 and stays empty for other versions.
    EXPECT_EQ(it->second.GetAttribute("internalname"),
              settings.varTabVersion == ZRL::GENERIC::CVersionNumber(1, 1) ? "iIonNeg" : "");
    EXPECT_EQ(it->second.GetAttribute("group"), "Source");
  }
  if (const auto it = mapParameters.find("Acq Date"); it != mapParameters.end()) {
    EXPECT_EQ(it->second.GetAttribute("group"), "Other");
  }
}

// Each layout variant is written into its own directory and then opened again through the analysis
// interface.
TEST_F(ReadBack, EveryLayoutGivesBackTheScansThatWereWritten) {
  CTempDir dir;
  int nCase = 0;
  for (const TEST::SLayoutVariant& variant : TEST::LayoutVariants()) {
    SCOPED_TRACE(variant.szName);
    SAnalysisSettings settings;
    // Set before the variant's change, so a variant could still override it.
    settings.content.nPointsPerProfile = 60;
    variant.change(settings);
    const std::string strDirectory = dir / ("case" + std::to_string(nCase++) + ".d");
    // Seven scans: 7 / 2 = 3 in the first session and 4 in the second.
    TEST::WriteInTwoSessions(strDirectory, settings, 7);

    std::shared_ptr<IAnalysis> spAnalysis;
    const VUDA::CRetCode retOpen = CreateAnalysis(spAnalysis, strDirectory);
    ASSERT_TRUE(retOpen.IsSuccess()) << retOpen.GetErrorText();
    std::string strText;
    EXPECT_TRUE(spAnalysis->GetOperatorName(strText).IsSuccess());
    EXPECT_EQ(strText, settings.strOperator);
    // The method name is read through IMethodName, reached by a cast from the analysis.
    auto pMethodName = std::dynamic_pointer_cast<IMethodName>(spAnalysis);
    ASSERT_NE(pMethodName, nullptr);
    EXPECT_TRUE(pMethodName->GetMethodName(strText).IsSuccess());
    EXPECT_EQ(strText, settings.strMethod);
    std::shared_ptr<ISample> spSample;
    ASSERT_TRUE(spAnalysis->GetSample(spSample).IsSuccess());
    EXPECT_TRUE(spSample->GetSampleName(strText).IsSuccess());
    EXPECT_EQ(strText, settings.strSample);

    std::shared_ptr<ISpecCollection> spCollection;
    const VUDA::CRetCode retCollection = spAnalysis->GetSpecCollection(spCollection, 0);
    ASSERT_TRUE(retCollection.IsSuccess()) << retCollection.GetErrorText();
    int32_t nCount = -1;
    EXPECT_TRUE(spCollection->GetSpectrumCount(nCount).IsSuccess());
    // All seven scans must come back across both sessions.
    ASSERT_EQ(nCount, 7);
    // The test relies on an acquisition built from the same settings giving the writer's scans in
    // the same order, so Next() yields each expected scan.
    CSyntheticAcquisition acquisition(SyntheticSettingsFor(settings));
    for (int32_t i = 0; i < nCount; ++i) ExpectSpectrum(*spCollection, i, acquisition.Next(), settings);
  }
}

}  // namespace
}  // namespace ZENIT::ZELWRITER
