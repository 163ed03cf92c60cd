// What the page embeds, compared with what 'pelidor dump' prints of the same analyses.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/pelidor/JsonValue.h"
#include "tests/tools/pelidor/PelidorRun.h"
#include "export/AnalysisReader.h"
#include "report/ReportData.h"

namespace ZENIT::REPORT {
namespace {

using PELIDOR::TEST::ParseJson;
using PELIDOR::TEST::RunTool;
using PELIDOR::TEST::SJsonValue;

// Fixture analyses that both the dump and the report read.
const char* const GOLDEN[] = {"modern.d", "legacy", "zerorun.d", "nomethod.d"};

std::string GoldenPath(const char* pszName) { return std::string(PELIDOR_FIXTURES_DIR) + "/" + pszName; }

// Takes each element's number, in order.
std::vector<double> Numbers(const SJsonValue& array) {
  std::vector<double> vec;
  for (const SJsonValue& value : array.vecElements) vec.push_back(value.dValue);
  return vec;
}

// A failing dump is recorded as a non-fatal failure, and its output is still parsed.
SJsonValue Dump(const std::string& strPath) {
  const PELIDOR::TEST::SRun run = RunTool({"dump", strPath});
  EXPECT_EQ(run.nStatus, 0) << run.strErr;
  return ParseJson(run.strOut);
}

TEST(ReportData, ChromatogramsAreSumsAndMaximaOfTheArraysTheDumpPrints) {
  for (const char* pszName : GOLDEN) {
    SCOPED_TRACE(pszName);
    const std::string strPath = GoldenPath(pszName);
    const SJsonValue dump = Dump(strPath);
    // Default options, so no profiles are gathered.
    const SReportAnalysis analysis = GatherAnalysis(strPath, {}, {});
    const auto& vecSpectra = dump["spectra"].vecElements;
    ASSERT_EQ(analysis.Count(), vecSpectra.size());
    for (size_t i = 0; i < vecSpectra.size(); ++i) {
      SCOPED_TRACE("spectrum " + std::to_string(i + 1));
      const SJsonValue& spectrum = vecSpectra[i];
      // The line spectrum where there is one, the profile otherwise.
      const SJsonValue& data = spectrum["line"].IsNull() ? spectrum["profile"] : spectrum["line"];
      double dSum = 0.0, dHighest = 0.0, dHighestMz = 0.0;
      if (!data.IsNull()) {
        const std::vector<double> vecMz = Numbers(data["mz"]), vecIntensity = Numbers(data["intensity"]);
        for (size_t k = 0; k < vecIntensity.size(); ++k) {
          dSum += vecIntensity[k];
          // Strict > keeps the first of equal intensities as the base peak. Seeding at k == 0 sets
          // it even when every intensity is zero or negative.
          if (k == 0 || vecIntensity[k] > dHighest) dHighest = vecIntensity[k], dHighestMz = vecMz[k];
        }
      }
      EXPECT_DOUBLE_EQ(analysis.vecTotalIonCurrent[i], dSum);
      EXPECT_DOUBLE_EQ(analysis.vecBasePeakIntensity[i], dHighest);
      EXPECT_DOUBLE_EQ(analysis.vecBasePeakMz[i], dHighestMz);
      EXPECT_DOUBLE_EQ(analysis.vecRetentionTime[i], spectrum["retention_time"].dValue);
      // The dump counts msms_level from 0 and the report counts MS level from 1, so msms_level 0
      // is MS level 1.
      EXPECT_EQ(analysis.vecMsLevel[i], static_cast<int32_t>(spectrum["msms_level"].dValue) + 1);
      const std::vector<double> vecPrecursors = Numbers(spectrum["precursors"]);
      // The precursor m/z is the last precursor the dump lists, or 0 when it lists none.
      EXPECT_DOUBLE_EQ(analysis.vecPrecursorMz[i], vecPrecursors.empty() ? 0.0 : vecPrecursors.back());
      // Line spectra go into the page whole; without --profiles no profile does.
      const SPeaks& line = analysis.vecLines[i];
      if (spectrum["line"].IsNull()) {
        EXPECT_TRUE(line.vecMz.empty());
      } else {
        EXPECT_EQ(line.vecMz, Numbers(spectrum["line"]["mz"]));
        EXPECT_EQ(line.vecIntensity, Numbers(spectrum["line"]["intensity"]));
      }
      EXPECT_TRUE(analysis.vecProfiles.empty());
    }
  }
}

TEST(ReportData, ProfilesAreTheDumpsPointsWithEveryMaximum) {
  SReportOptions options;
  options.bProfiles = true;
  for (const char* pszName : GOLDEN) {
    SCOPED_TRACE(pszName);
    const std::string strPath = GoldenPath(pszName);
    const SJsonValue dump = Dump(strPath);
    const SReportAnalysis analysis = GatherAnalysis(strPath, {}, options);
    // With profiles on there is one entry per spectrum, empty where the dump has no profile.
    ASSERT_EQ(analysis.vecProfiles.size(), analysis.Count());
    for (size_t i = 0; i < analysis.Count(); ++i) {
      const SJsonValue& profile = dump["spectra"][i]["profile"];
      const SPeaks& kept = analysis.vecProfiles[i];
      if (profile.IsNull()) {
        EXPECT_TRUE(kept.vecMz.empty()) << i;
        continue;
      }
      const std::vector<double> vecMz = Numbers(profile["mz"]), vecIntensity = Numbers(profile["intensity"]);
      // A profile the dump has must keep at least one point.
      ASSERT_FALSE(kept.vecMz.empty()) << i;
      // Every kept point is a stored point, and the highest stored point is kept.
      for (size_t k = 0; k < kept.vecMz.size(); ++k) {
        // Exact double equality: kept points must be stored values, not resampled ones.
        const auto it = std::find(vecMz.begin(), vecMz.end(), kept.vecMz[k]);
        ASSERT_NE(it, vecMz.end());
        EXPECT_EQ(vecIntensity[it - vecMz.begin()], kept.vecIntensity[k]);
      }
      EXPECT_EQ(*std::max_element(kept.vecIntensity.begin(), kept.vecIntensity.end()),
                *std::max_element(vecIntensity.begin(), vecIntensity.end()));
    }
  }
}

TEST(ReportData, AnAnalysisThatCannotBeOpenedSaysSo) {
  // GatherAnalysis must raise CCannotOpenError rather than return an empty analysis.
  EXPECT_THROW(GatherAnalysis(GoldenPath("no-such-analysis.d"), {}, {}), EXPORT::CCannotOpenError);
}

}  // namespace
}  // namespace ZENIT::REPORT
