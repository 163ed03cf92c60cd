// The JSON lines of `pelidor watch --lines`.

#include <gtest/gtest.h>

#include <limits>

#include "watch/SpectrumLine.h"

namespace ZENIT::WATCH {
namespace {

TEST(SpectrumLine, GivesNumbersInTheirShortestExactFormAndNullForNonFinite) {
  REPORT::SReportAnalysis analysis;
  analysis.vecRetentionTime = {30.0, 0.1};
  analysis.vecMsLevel = {1, 3};
  analysis.vecTotalIonCurrent = {447437.2681083679, std::numeric_limits<double>::quiet_NaN()};
  analysis.vecBasePeakMz = {363.90289306640625, 0.0};
  analysis.vecBasePeakIntensity = {276493.65625, 0.0};
  // The scan is the index plus one. The whole 30 loses its fraction, 0.1 is printed as 0.1 rather
  // than its longer binary expansion, and the NaN TIC becomes null.
  EXPECT_EQ(SpectrumLine(analysis, 0),
            "{\"index\":0,\"scan\":1,\"ms_level\":1,\"rt\":30,\"tic\":447437.2681083679,"
            "\"base_peak_mz\":363.90289306640625,\"base_peak_intensity\":276493.65625}");
  EXPECT_EQ(SpectrumLine(analysis, 1),
            "{\"index\":1,\"scan\":2,\"ms_level\":3,\"rt\":0.1,\"tic\":null,\"base_peak_mz\":0,"
            "\"base_peak_intensity\":0}");
}

}  // namespace
}  // namespace ZENIT::WATCH
