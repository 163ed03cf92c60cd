// The health figures and alerts of an analysis, on small hand-made columns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "watch/AcquisitionHealth.h"

namespace ZENIT::WATCH {
namespace {

// Spectra at one second apart, of the levels and TICs given.
REPORT::SReportAnalysis Columns(const std::vector<int32_t>& vecLevels, const std::vector<double>& vecTic) {
  REPORT::SReportAnalysis analysis;
  for (size_t i = 0; i < vecLevels.size(); ++i) {
    analysis.vecRetentionTime.push_back(static_cast<double>(i));
    analysis.vecMsLevel.push_back(vecLevels[i]);
    // vecTic must be at least as long as vecLevels, because only vecLevels sets how many spectra
    // are built.
    analysis.vecTotalIonCurrent.push_back(vecTic[i]);
  }
  return analysis;
}

std::vector<std::string> Kinds(const std::vector<SAlert>& vecAlerts) {
  std::vector<std::string> vec;
  for (const SAlert& alert : vecAlerts) vec.push_back(alert.strKind);
  return vec;
}

TEST(AcquisitionHealth, RaisesEachAlertOnlyWhenItsConditionHolds) {
  // Thirteen spectra alternating full scans (1) and fragment scans (2), starting and ending with a
  // full scan, so the newest spectrum is always a full scan.
  const std::vector<int32_t> mixed = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
  const std::vector<double> steady(13, 1000.0);
  std::vector<double> dropped = steady;
  dropped.back() = 50.0;  // 5 % of the median
  std::vector<double> dipped = steady;
  dipped.back() = 200.0;  // 20 %: above the 10 % line
  std::vector<double> droppedFragment = steady;
  droppedFragment[11] = 1.0;  // a fragment scan's TIC is not a full scan's
  SAlertSettings settings;
  settings.dStallSeconds = 30;
  // With these settings the cases show that the stall alert needs more than 30 seconds (31 raises
  // it, 2 does not). They also show that ms1-only needs a run of at least four full scans at the
  // end: {1, 2, 1, 1, 1, 1} raises it, while {1, 2, 1, 1, 1} does not.
  settings.nMs1Run = 4;

  struct SCase {
    const char* szName;
    std::vector<int32_t> vecLevels;
    std::vector<double> vecTic;
    std::optional<double> secondsSinceLast;
    std::vector<std::string> vecExpected;
  };
  // The seven-full-scan case raises all three alerts: 99 seconds is past 30, the last TIC of 1 is
  // far below the median of 1000, and seven trailing full scans exceed the run of four. An empty
  // analysis still stalls once 60 seconds have passed.
  const SCase cases[] = {
      {"a steady running acquisition", mixed, steady, 2.0, {}},
      {"no spectrum for longer than the stall time", mixed, steady, 31.0, {"stall"}},
      {"a finished acquisition never stalls", mixed, steady, std::nullopt, {}},
      {"the newest full scan far below the median", mixed, dropped, 1.0, {"tic"}},
      {"a dip above the set fraction", mixed, dipped, 1.0, {}},
      {"a low fragment scan", mixed, droppedFragment, 1.0, {}},
      {"too few full scans for a median", {1, 1, 1}, {1000, 1000, 1}, 1.0, {}},
      {"full scans only at the end", {1, 2, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, 1.0, {"ms1-only"}},
      {"one short of the run", {1, 2, 1, 1, 1}, {1, 1, 1, 1, 1}, 1.0, {}},
      {"everything at once", {1, 1, 1, 1, 1, 1, 1}, {1000, 1000, 1000, 1000, 1000, 1000, 1}, 99.0,
       {"stall", "tic", "ms1-only"}},
      {"no spectrum yet, stalled", {}, {}, 60.0, {"stall"}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.szName);
    // The kinds are compared as an ordered list, so FindAlerts must report them in the order
    // stall, tic, ms1-only.
    EXPECT_EQ(Kinds(FindAlerts(Columns(c.vecLevels, c.vecTic), c.secondsSinceLast, settings)), c.vecExpected);
  }
}

TEST(AcquisitionHealth, ZeroTurnsAlertsOff) {
  SAlertSettings off;
  off.dStallSeconds = 0;
  off.dTicFraction = 0;
  off.nMs1Run = 0;
  // Without the zeros this would raise all three: seven trailing full scans, a last TIC of 0, and
  // 1e6 seconds since the last spectrum.
  const auto analysis = Columns({1, 1, 1, 1, 1, 1, 1}, {1000, 1000, 1000, 1000, 1000, 1000, 0});
  EXPECT_TRUE(FindAlerts(analysis, 1e6, off).empty());
}

TEST(AcquisitionHealth, RateCountsTheLastMinuteOfRetentionTime) {
  REPORT::SReportAnalysis analysis;
  // With no retention times the rate is 0 rather than a division by zero.
  EXPECT_EQ(SpectraPerMinute(analysis), 0.0);
  // Two spectra a second for two minutes: the last minute holds 121 (both ends counted).
  for (int i = 0; i <= 240; ++i) analysis.vecRetentionTime.push_back(i * 0.5);
  // Retention times run from 0 to 120 seconds in steps of 0.5, so the last minute spans 60 to 120:
  // (120 - 60) / 0.5 + 1 = 121 spectra.
  EXPECT_EQ(SpectraPerMinute(analysis), 121.0);
}

TEST(AcquisitionHealth, HealthJsonEscapesTextsAndSaysWhetherItIsFinished) {
  SHealth health;
  health.eState = EContainerState::Damaged;
  health.strIntegrity = "damaged: </script> \"quoted\"";
  health.nSpectra = 3;
  health.vecAlerts.push_back({"tic", "low"});
  std::string strJson;
  WriteHealthJson(health, [&](std::string_view sv) { strJson += sv; });
  EXPECT_EQ(strJson,
            "{\"state\":\"damaged\",\"integrity\":\"damaged: \\u003c/script\\u003e \\\"quoted\\\"\",\"count\":3,"
            "\"perMinute\":0,\"sinceLast\":null,\"finished\":true,\"alerts\":[{\"kind\":\"tic\",\"text\":\"low\"}]}");
}

}  // namespace
}  // namespace ZENIT::WATCH
