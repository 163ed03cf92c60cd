/*
 * Writes synthetic analyses with the writer library into a temporary directory and reads them back
 * through the access interfaces. What the access layer reports is compared with what a fresh
 * synthetic acquisition regenerates from the same settings, so Write must run before Written.
 * Other tests open checked-in fixtures under PELIDOR_FIXTURES_DIR and check the kind, function and
 * message of corrupt-file exceptions. One test reads a fixture from four threads at once, each
 * thread with objects of its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "access/AccessConstants.h"
#include "access/AccessInterfaces.h"
#include "tests/platform/TempDir.h"
#include "zelwriter/AnalysisWriter.h"
#include "zelwriter/SyntheticAcquisition.h"
#include "zelwriter/ZelWriterConstants.h"

namespace ZENIT::CORVANEACCESS {
namespace {

using AnalysisPtr = std::unique_ptr<IAnalysis, void (*)(IAnalysis*)>;
using SpectraPtr = std::unique_ptr<ISpectra>;

// Pairs CreateAnalysisAccess with DestroyAnalysisAccess as the deleter, so each opened analysis is
// released through the access layer.
AnalysisPtr Open(const std::string& strPath) { return {CreateAnalysisAccess(strPath), &DestroyAnalysisAccess}; }

// An analysis written by the writer library, read back through the access layer.
class AccessZelTest : public ::testing::Test {
protected:
  // Number of spectra each written analysis holds, used both when writing and when regenerating
  // the expected ones.
  static constexpr uint32_t SPECTRA = 9;

  // Settings are kept first because Written rebuilds the expected spectra from them. The file is
  // finished when this returns.
  void Write(ZELWRITER::SAnalysisSettings settings) {
    m_settings = settings;
    ZELWRITER::CAnalysisWriter writer(m_strDirectory, settings, false, true);
    writer.WriteSpectra(SPECTRA);
    writer.Finish();
  }
  // Draws SPECTRA spectra from a new acquisition made from the same settings. The comparisons
  // below hold only if this sequence equals what the writer stored.
  std::vector<ZELWRITER::SSyntheticSpectrum> Written() const {
    ZELWRITER::CSyntheticAcquisition acquisition(ZELWRITER::SyntheticSettingsFor(m_settings));
    std::vector<ZELWRITER::SSyntheticSpectrum> vecSpectra;
    for (uint32_t i = 0; i < SPECTRA; ++i) vecSpectra.push_back(acquisition.Next());
    return vecSpectra;
  }

  ZENIT::TEST::CTempDir m_dir;
  // The analysis name read back is this last component, space included.
  std::string m_strDirectory = m_dir / "Run 7.d";
  ZELWRITER::SAnalysisSettings m_settings;
};

TEST_F(AccessZelTest, ReadsTheDescriptiveFieldsAsWritten) {
  ZELWRITER::SAnalysisSettings settings;
  settings.strOperator = "J. M\xFCller";  // Windows-1252, passed through unchanged
  settings.acquired = ZRL::GENERIC::CDateTime(2024, 3, 15, 9, 30, 0);
  Write(settings);
  AnalysisPtr pAccess = Open(m_strDirectory);
  EXPECT_EQ(pAccess->GetAnalysisName(), "Run 7.d");
  EXPECT_EQ(pAccess->GetOperatorName(), "J. M\xFCller");
  // Sample and method are left at the settings' defaults and must come back unchanged.
  EXPECT_EQ(pAccess->GetSampleName(), settings.strSample);
  EXPECT_EQ(pAccess->GetMethodName(), settings.strMethod);
  // The acquisition time comes back as seconds since the Unix epoch, taken as UTC.
  EXPECT_EQ(pAccess->GetAnalysisDateTime(), 1710495000);
}

TEST_F(AccessZelTest, ReadsEverySpectrumAsWritten) {
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 50;
  Write(settings);
  AnalysisPtr pAccess = Open(m_strDirectory);
  SpectraPtr pSpectra(pAccess->GetSpectraInterface());
  ASSERT_EQ(pSpectra->GetNumberOfSpectra(), static_cast<int32_t>(SPECTRA));
  const auto vecWritten = Written();
  for (int i = 0; i < static_cast<int>(SPECTRA); ++i) {
    SCOPED_TRACE(i);
    const auto& written = vecWritten[static_cast<size_t>(i)];
    // The access layer reports one less than the written MS level: MS1 gives 0 and MS2 gives 1.
    EXPECT_EQ(pSpectra->GetMSMSLevel(i), written.nMsLevel - 1);
    const std::vector<double> vecParents(written.vecPrecursors.begin(), written.vecPrecursors.end());
    EXPECT_EQ(pSpectra->GetParents(i), vecParents);
    // The tolerance is relative: one millionth of the expected seconds.
    EXPECT_NEAR(pSpectra->GetRetentionTime(i), static_cast<double>(written.nTicks) * ZELWRITER::SECONDS_PER_TICK,
                1e-6 * static_cast<double>(written.nTicks) * ZELWRITER::SECONDS_PER_TICK);

    std::vector<double> vecMz, vecIntensity;
    // Line values are compared exactly, point by point, with no rounding allowed.
    ASSERT_TRUE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_LINE, i, &vecMz, &vecIntensity));
    ASSERT_EQ(vecMz.size(), written.vecPeaks.size());
    for (size_t p = 0; p < vecMz.size(); ++p) {
      EXPECT_EQ(vecMz[p], written.vecPeaks[p].fMass);
      EXPECT_EQ(vecIntensity[p], written.vecPeaks[p].fIntensity);
    }
    ASSERT_TRUE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_PROFILE, i, &vecMz, &vecIntensity));
    ASSERT_EQ(vecIntensity.size(), written.vecProfile.size());
    EXPECT_EQ(vecIntensity.front(), written.vecProfile.front());
    // Profile x values start at the first index divided by points per unit; only the first point
    // is checked here.
    EXPECT_DOUBLE_EQ(vecMz.front(), static_cast<double>(written.nFirstIndex) / written.nPointsPerUnit);

    // The enumerated parameters arrive as their texts, the instrument as a number.
    std::vector<std::string> vecNames, vecTexts;
    // Each parameter returned is the caller's to delete, so pOwned frees it at the end of the
    // iteration.
    for (ISingleParameter* p : pSpectra->GetSpectrumParameters(i)) {
      std::unique_ptr<ISingleParameter> pOwned(p);
      vecNames.push_back(p->GetName());
      std::string strText;
      double dNumber = 0.0;
      // Text is preferred. Only a parameter without text is formatted by to_string, which turns
      // the instrument into "3.000000".
      if (p->GetStringValue(strText)) vecTexts.push_back(strText);
      else if (p->GetDoubleValue(dNumber)) vecTexts.push_back(std::to_string(dNumber));
    }
    EXPECT_EQ(vecNames, (std::vector<std::string>{"Ion Source Type", "Ion Polarity", "Mass Range Mode",
                                                  "Instrument Type", "Instrument"}));
    EXPECT_EQ(vecTexts, (std::vector<std::string>{"ESI", written.bNegative ? "Negative" : "Positive",
                                                  "Standard", "Trap B", "3.000000"}));
  }
  // An index one past the last yields -1 rather than an exception.
  EXPECT_EQ(pSpectra->GetMSMSLevel(static_cast<int>(SPECTRA)), -1);
}

// Callers reuse their vectors, and arrays let go by earlier spectra are decoded into again: what a
// spectrum reads must not depend on what the arrays held before, whatever their lengths were.
TEST_F(AccessZelTest, ReusedVectorsHoldExactlyEachSpectrumsValues) {
  ZELWRITER::SAnalysisSettings settings;
  settings.eProfile = ZELWRITER::EProfileCoding::Mixed;  // zero-run and plain profiles in turn
  settings.content.nPointsPerProfile = 300;
  Write(settings);
  AnalysisPtr pAccess = Open(m_strDirectory);
  SpectraPtr pFresh(pAccess->GetSpectraInterface());
  // Two spectra objects over one analysis: pFresh always gets empty vectors, while pReused gets
  // the same pair every time.
  SpectraPtr pReused(pAccess->GetSpectraInterface());
  ASSERT_EQ(pFresh->GetNumberOfSpectra(), static_cast<int32_t>(SPECTRA));
  ASSERT_EQ(pReused->GetNumberOfSpectra(), static_cast<int32_t>(SPECTRA));
  // Longer than any spectrum, and nothing a spectrum holds.
  std::vector<double> vecX(5000, -1.0), vecY(5000, -1.0);
  // Walking backwards through line, profile and line modes makes each read follow a differently
  // sized one, so leftovers from earlier contents would show.
  for (int nIndex = static_cast<int>(SPECTRA) - 1; nIndex >= 0; --nIndex) {
    for (int nMode : {SPECTRUM_MODE_LINE, SPECTRUM_MODE_PROFILE, SPECTRUM_MODE_LINE}) {
      SCOPED_TRACE(std::to_string(nIndex) + " mode " + std::to_string(nMode));
      std::vector<double> vecFreshX, vecFreshY;
      ASSERT_TRUE(pFresh->GetXYValuesForSpectrum(nMode, nIndex, &vecFreshX, &vecFreshY));
      ASSERT_TRUE(pReused->GetXYValuesForSpectrum(nMode, nIndex, &vecX, &vecY));
      EXPECT_EQ(vecX, vecFreshX);
      EXPECT_EQ(vecY, vecFreshY);
    }
  }
  // A refused request leaves the caller's arrays as they were.
  const std::vector<double> vecBefore = vecX;
  // Index SPECTRA is one past the last spectrum, so the request is refused.
  EXPECT_FALSE(pReused->GetXYValuesForSpectrum(SPECTRUM_MODE_PROFILE, static_cast<int>(SPECTRA), &vecX, &vecY));
  EXPECT_EQ(vecX, vecBefore);
}

TEST_F(AccessZelTest, SpectrumWithoutProfileHasOnlyLineValues) {
  ZELWRITER::SAnalysisSettings settings;
  settings.eProfile = ZELWRITER::EProfileCoding::None;
  Write(settings);
  SpectraPtr pSpectra(Open(m_strDirectory)->GetSpectraInterface());
  pSpectra->GetNumberOfSpectra();
  std::vector<double> vecMz{1.0}, vecIntensity{2.0};
  // With no profile stored, only the profile request fails; the line request for the same spectrum
  // succeeds.
  EXPECT_FALSE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_PROFILE, 0, &vecMz, &vecIntensity));
  EXPECT_TRUE(pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_LINE, 0, &vecMz, &vecIntensity));
}

TEST_F(AccessZelTest, SamePathTwiceGivesIndependentAnalyses) {
  Write({});
  AnalysisPtr pFirst = Open(m_strDirectory);
  AnalysisPtr pSecond = Open(m_strDirectory);
  SpectraPtr pSpectra(pFirst->GetSpectraInterface());
  // The spectra interface outlives the analysis that handed it out, and closing one analysis
  // leaves the other one on the same path working.
  pFirst.reset();
  // The operator is the default of the settings written by Write({}).
  EXPECT_EQ(pSecond->GetOperatorName(), "Dr. Smith");
  EXPECT_EQ(pSpectra->GetNumberOfSpectra(), static_cast<int32_t>(SPECTRA));
  EXPECT_EQ(pSpectra->GetMSMSLevel(1), 1);
}

TEST(AccessOpenTest, UnreadableAnalysisFileIsCorrupt) {
  ZENIT::TEST::CTempDir dir;
  // 200 bytes of 'x' where the analysis file belongs. The file is found but cannot be read, so the
  // constructor throws the corrupt kind.
  dir.WriteFile("bad.d/analysis.zel", std::string(200, 'x'));
  const std::string strPath = dir / "bad.d";
  try {
    Open(strPath);
    FAIL() << "opened";
  } catch (const RIXOAnalysisCorruptException& e) {
    EXPECT_EQ(e.GetErrorKind(), ERROR_KIND_CORRUPT);
    EXPECT_EQ(e.GetFunction(), FN_ACCESS_CONSTRUCTOR);
    // The message joins directory and file name with a backslash on every platform.
    EXPECT_EQ(e.GetErrorMessage(), "The analysis file " + strPath + "\\analysis.zel is corrupt.");
  }
}

TEST(AccessOpenTest, GoldenAnalysisWithoutMethodRecordSeemsCorruptForTheMethodOnly) {
  const std::string strPath = std::string(PELIDOR_FIXTURES_DIR) + "/nomethod.d";
  // Opening this fixture succeeds despite the missing method record; only the method request
  // fails, and the other fields still read.
  AnalysisPtr pAccess = Open(strPath);
  try {
    pAccess->GetMethodName();
    FAIL() << "method found";
  } catch (const RIXOAnalysisCorruptException& e) {
    EXPECT_EQ(e.GetErrorKind(), ERROR_KIND_SEEMS_CORRUPT);
    EXPECT_EQ(e.GetFunction(), FN_GET_METHOD_NAME);
    EXPECT_EQ(e.GetErrorMessage(), "The analysis file " + strPath + "\\analysis.zel seems to be corrupt.");
  }
  EXPECT_EQ(pAccess->GetSampleName(), "BSA 100 fmol");
  EXPECT_EQ(pAccess->GetAnalysisDateTime(), 1079338830);
}

// Everything a client reads of an analysis, as one text.
std::string ReadAll(const std::string& strPath) {
  AnalysisPtr pAccess = Open(strPath);
  // Descriptive fields and per-spectrum values are appended in a fixed order, so two reads of the
  // same analysis give equal texts.
  std::string strRead = pAccess->GetOperatorName() + pAccess->GetSampleName() + pAccess->GetMethodName();
  SpectraPtr pSpectra(pAccess->GetSpectraInterface());
  const int32_t nCount = pSpectra->GetNumberOfSpectra();
  for (int i = 0; i < nCount; ++i) {
    std::vector<double> vecX, vecY;
    // Whether the profile request succeeds is ignored; back() is taken only when vecY is
    // non-empty.
    pSpectra->GetXYValuesForSpectrum(SPECTRUM_MODE_PROFILE, i, &vecX, &vecY);
    strRead += std::to_string(pSpectra->GetRetentionTime(i)) + std::to_string(pSpectra->GetMSMSLevel(i)) +
               std::to_string(vecX.size()) + (vecY.empty() ? "" : std::to_string(vecY.back()));
    for (ISingleParameter* p : pSpectra->GetSpectrumParameters(i)) {
      strRead += p->GetName();
      // The caller owns each parameter and deletes it once its name has been read.
      delete p;
    }
  }
  return strRead;
}

TEST(AccessThreadsTest, ThreadsWithObjectsOfTheirOwnReadTheSame) {
  const std::string strPath = std::string(PELIDOR_FIXTURES_DIR) + "/modern.d";
  // The expected text comes from one read made before any thread starts.
  const std::string strExpected = ReadAll(strPath);
  std::vector<std::string> vecRead(4);
  std::vector<std::thread> vecThreads;
  // Each thread writes only the string it captured, so threads share no result storage.
  for (std::string& strRead : vecRead)
    vecThreads.emplace_back([&strRead, &strPath] {
      // Every round opens its own analysis and spectra objects; nothing is shared between threads
      // but the path.
      for (int nRound = 0; nRound < 20; ++nRound) strRead = ReadAll(strPath);
    });
  for (std::thread& thread : vecThreads) thread.join();
  for (const std::string& strRead : vecRead) EXPECT_EQ(strRead, strExpected);
}

}  // namespace
}  // namespace ZENIT::CORVANEACCESS
