/*
 * Checks CSpectrumBatchReader against a reference that reads the same spectra one at a time
 * through the access layer. Each test writes a forty-spectrum analysis with CAnalysisWriter into a
 * temporary directory, reads it both ways with one and three threads, and compares every field.
 * Spectra are selected by a half-open index range or by an index list, in line or profile mode. An
 * optional reduce callback runs on each spectrum before the consume callback sees it. Opening an
 * analysis that does not exist must raise the access layer's exception type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/AccessConstants.h"
#include "access/AccessInterfaces.h"
#include "batch/SpectrumBatchReader.h"
#include "tests/platform/TempDir.h"
#include "zelwriter/AnalysisWriter.h"

namespace ZENIT::BATCH {
namespace {

using namespace CORVANEACCESS;

// What one thread reading through the access layer gets, spectrum by spectrum.
std::vector<SBatchSpectrum> ReadOneByOne(const std::string& strPath, const std::vector<int32_t>& vecIndices, int nMode) {
  // The access object is released through DestroyAnalysisAccess rather than by delete, so the
  // unique_ptr carries that function as its deleter.
  std::unique_ptr<IAnalysis, void (*)(IAnalysis*)> pAnalysis(CreateAnalysisAccess(strPath), &DestroyAnalysisAccess);
  std::unique_ptr<ISpectra> pSpectra(pAnalysis->GetSpectraInterface());
  pSpectra->GetNumberOfSpectra();
  std::vector<SBatchSpectrum> vec;
  for (int32_t i : vecIndices) {
    SBatchSpectrum s;
    s.nIndex = i;
    s.nMsmsLevel = pSpectra->GetMSMSLevel(i);
    s.dRetentionTime = pSpectra->GetRetentionTime(i);
    s.vecParents = pSpectra->GetParents(i);
    // bHasData records whether the getter succeeded; the m/z and intensity vectors are filled
    // through the out pointers.
    s.bHasData = pSpectra->GetXYValuesForSpectrum(nMode, i, &s.vecMz, &s.vecIntensity);
    vec.push_back(std::move(s));
  }
  return vec;
}

// Forty spectra with 300-point profiles.
std::string WriteForty(const std::string& strPath) {
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 300;
  ZELWRITER::CAnalysisWriter writer(strPath, settings, false, true);
  writer.WriteSpectra(40);
  writer.Finish();
  return strPath;
}

// Compares every field the reference fills. vecReduced is left out because ReadOneByOne never sets
// it.
void ExpectSame(const SBatchSpectrum& a, const SBatchSpectrum& b, const std::string& strWhere) {
  EXPECT_EQ(a.nIndex, b.nIndex) << strWhere;
  EXPECT_EQ(a.nMsmsLevel, b.nMsmsLevel) << strWhere;
  EXPECT_EQ(a.dRetentionTime, b.dRetentionTime) << strWhere;
  EXPECT_EQ(a.vecParents, b.vecParents) << strWhere;
  EXPECT_EQ(a.bHasData, b.bHasData) << strWhere;
  EXPECT_EQ(a.vecMz, b.vecMz) << strWhere;
  EXPECT_EQ(a.vecIntensity, b.vecIntensity) << strWhere;
}

TEST(SpectrumBatchReader, GivesWhatTheAccessLayerGivesInIndexOrderOnAnyThreadCount) {
  TEST::CTempDir dir;
  const std::string strPath = WriteForty(dir / "run.d");

  struct SRange {
    int32_t nFirst, nEnd;
  } arrRanges[] = {{0, 40}, {5, 6}, {13, 31}, {38, 45}, {7, 7}};
  for (int nMode : {SPECTRUM_MODE_LINE, SPECTRUM_MODE_PROFILE}) {
    for (const SRange& range : arrRanges) {
      std::vector<int32_t> vecIndices;
      for (int32_t i = range.nFirst; i < range.nEnd; ++i) vecIndices.push_back(i);
      // The expected spectra are read once per mode and range, then compared against both thread
      // counts.
      const std::vector<SBatchSpectrum> vecExpected = ReadOneByOne(strPath, vecIndices, nMode);
      for (int nThreads : {1, 3}) {
        std::vector<SBatchSpectrum> vecGot;
        CSpectrumBatchReader(strPath, nThreads).Read(range.nFirst, range.nEnd, nMode,
                                                     [&](const SBatchSpectrum& s) { vecGot.push_back(s); });
        const std::string strWhere = "mode " + std::to_string(nMode) + ", [" + std::to_string(range.nFirst) + ", " +
                                     std::to_string(range.nEnd) + "), " + std::to_string(nThreads) + " threads";
        // ASSERT ends this pass on a size mismatch, before the loop could index past the end of
        // vecExpected.
        ASSERT_EQ(vecGot.size(), vecExpected.size()) << strWhere;
        for (size_t i = 0; i < vecGot.size(); ++i) ExpectSame(vecGot[i], vecExpected[i], strWhere);
      }
    }
  }
}

TEST(SpectrumBatchReader, GivesTheSpectraOfAnIndexListInTheOrderGiven) {
  TEST::CTempDir dir;
  const std::string strPath = WriteForty(dir / "run.d");

  // The lists are empty, a single index, index 1 repeated and out of order, and indices 40 and 41
  // past the forty written spectra.
  const std::vector<std::vector<int32_t>> vecLists = {{}, {17}, {3, 1, 39, 1, 22}, {38, 39, 40, 41}};
  for (const std::vector<int32_t>& vecIndices : vecLists) {
    const std::vector<SBatchSpectrum> vecExpected = ReadOneByOne(strPath, vecIndices, SPECTRUM_MODE_PROFILE);
    for (int nThreads : {1, 3}) {
      std::vector<SBatchSpectrum> vecGot;
      CSpectrumBatchReader(strPath, nThreads).Read(vecIndices, SPECTRUM_MODE_PROFILE,
                                                   [&](const SBatchSpectrum& s) { vecGot.push_back(s); });
      const std::string strWhere = std::to_string(vecIndices.size()) + " indices, " + std::to_string(nThreads) + " threads";
      ASSERT_EQ(vecGot.size(), vecExpected.size()) << strWhere;
      for (size_t i = 0; i < vecGot.size(); ++i) ExpectSame(vecGot[i], vecExpected[i], strWhere);
    }
  }
}

TEST(SpectrumBatchReader, HandsOutWhatTheReduceStepMadeOfEachSpectrumOnTheWorkers) {
  TEST::CTempDir dir;
  const std::string strPath = WriteForty(dir / "run.d");
  const std::vector<int32_t> vecIndices = {0, 7, 8, 9, 30, 39};
  const std::vector<SBatchSpectrum> vecExpected = ReadOneByOne(strPath, vecIndices, SPECTRUM_MODE_PROFILE);
  for (int nThreads : {1, 3}) {
    std::vector<std::vector<double>> vecReduced;
    std::vector<int32_t> vecSeen;
    CSpectrumBatchReader(strPath, nThreads)
        .Read(
            vecIndices, SPECTRUM_MODE_PROFILE,
            [](SBatchSpectrum& s) {
              // A slot is reused: what an earlier spectrum left must not show.
              EXPECT_TRUE(s.vecReduced.empty());
              // The reduce step keeps only the intensity sum and the point count, and empties
              // vecMz, so consume sees what reduce left.
              double dSum = 0.0;
              for (double d : s.vecIntensity) dSum += d;
              s.vecReduced = {dSum, static_cast<double>(s.vecMz.size())};
              s.vecMz.clear();
            },
            [&](const SBatchSpectrum& s) {
              vecSeen.push_back(s.nIndex);
              vecReduced.push_back(s.vecReduced);
            });
    // The given order, including the out-of-order indices, must hold with three threads too.
    ASSERT_EQ(vecSeen, vecIndices) << nThreads;
    for (size_t i = 0; i < vecExpected.size(); ++i) {
      double dSum = 0.0;
      for (double d : vecExpected[i].vecIntensity) dSum += d;
      // The reference sum is computed in the same order as in the reduce step, so the doubles can
      // be compared exactly.
      EXPECT_EQ(vecReduced[i], (std::vector<double>{dSum, static_cast<double>(vecExpected[i].vecMz.size())}))
          << nThreads << " threads, spectrum " << vecIndices[i];
    }
  }
}

TEST(SpectrumBatchReader, AnAnalysisThatCannotBeOpenedRaisesTheAccessLayersError) {
  TEST::CTempDir dir;
  for (int nThreads : {1, 2}) {
    try {
      // The path was never written. Read must throw, and the consume callback must not run.
      CSpectrumBatchReader(dir / "missing.d", nThreads).Read(0, 10, SPECTRUM_MODE_PROFILE, [](const SBatchSpectrum&) {
        ADD_FAILURE() << "a spectrum of nothing";
      });
      ADD_FAILURE() << "no exception";
    } catch (const RIXOBaseException& e) {
      EXPECT_EQ(e.GetErrorKind(), 0) << nThreads;
    }
  }
}

}  // namespace
}  // namespace ZENIT::BATCH
