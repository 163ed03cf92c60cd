// Following an analysis that a writer in this process appends to, session by session.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "export/AnalysisReader.h"
#include "report/ReportData.h"
#include "tests/platform/TempDir.h"
#include "watch/AcquisitionFollower.h"
#include "zelwriter/AnalysisWriter.h"

namespace ZENIT::WATCH {
namespace {

using namespace std::chrono_literals;

ZELWRITER::SAnalysisSettings SmallSpectra() {
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 64;
  return settings;
}

std::vector<std::string> Kinds(const SHealth& health) {
  std::vector<std::string> vec;
  for (const SAlert& alert : health.vecAlerts) vec.push_back(alert.strKind);
  return vec;
}

TEST(AcquisitionFollower, FollowsTheWriterUntilTheRecordSaysFinishedAndReadsAsTheReportDoes) {
  const TEST::CTempDir temp;
  const std::string strDirectory = temp / "live.d";
  ZELWRITER::CAnalysisWriter writer(strDirectory, SmallSpectra(), true, false);
  writer.CloseSession();
  SAlertSettings alerts;
  alerts.dStallSeconds = 30;
  REPORT::SReportHeader header;
  header.strName = "live.d";
  auto pFollower = std::make_unique<CAcquisitionFollower>(strDirectory, header, alerts);
  CAcquisitionFollower& follower = *pFollower;
  EXPECT_EQ(follower.Analysis().Count(), 0u);
  EXPECT_FALSE(follower.IsFinished());
  EXPECT_EQ(follower.Health().eState, EContainerState::BeingWritten);
  ASSERT_TRUE(follower.Health().secondsSinceLast.has_value());

  writer.WriteSpectra(4);
  writer.CloseSession();
  EXPECT_EQ(follower.Poll(), 4u);
  EXPECT_EQ(follower.Poll(), 0u);

  // A session still open: its spectra are taken as soon as all their blocks are on disk, the
  // newest one too.
  writer.WriteSpectra(3);
  follower.Poll();
  EXPECT_EQ(follower.Analysis().Count(), 7u);
  writer.CloseSession();
  follower.Poll();
  EXPECT_EQ(follower.Analysis().Count(), 7u);

  // Stalled for longer than the set time, then finished: a finished one never stalls.
  const auto later = CAcquisitionFollower::CClock::now() + 100s;
  EXPECT_EQ(Kinds(follower.Health(later)), std::vector<std::string>{"stall"});
  writer.Finish();
  follower.Poll();
  EXPECT_TRUE(follower.IsFinished());
  const SHealth health = follower.Health(later);
  EXPECT_EQ(health.eState, EContainerState::Intact);
  EXPECT_NE(health.strIntegrity.find("intact"), std::string::npos) << health.strIntegrity;
  EXPECT_FALSE(health.secondsSinceLast.has_value());
  EXPECT_TRUE(Kinds(health).empty());
  EXPECT_EQ(follower.Poll(), 0u);

  // The columns as the report reads the finished file in one go (once the follower has let go of
  // the container: a second reader opened in this process meanwhile shares the container the
  // follower opened while the acquisition ran).
  const REPORT::SReportAnalysis followed = follower.Analysis();
  pFollower.reset();
  const REPORT::SReportAnalysis whole = REPORT::GatherAnalysis(strDirectory, header, REPORT::SReportOptions{});
  ASSERT_EQ(whole.Count(), 7u);
  EXPECT_EQ(followed.vecRetentionTime, whole.vecRetentionTime);
  EXPECT_EQ(followed.vecMsLevel, whole.vecMsLevel);
  EXPECT_EQ(followed.vecTotalIonCurrent, whole.vecTotalIonCurrent);
  EXPECT_EQ(followed.vecBasePeakMz, whole.vecBasePeakMz);
  EXPECT_EQ(followed.vecPrecursorMz, whole.vecPrecursorMz);
  for (size_t i = 0; i < whole.Count(); ++i) EXPECT_EQ(followed.vecLines[i].vecMz, whole.vecLines[i].vecMz) << i;
}

TEST(AcquisitionFollower, AFinishedAnalysisIsReadWholeAtOnce) {
  const TEST::CTempDir temp;
  const std::string strDirectory = temp / "done.d";
  {
    ZELWRITER::CAnalysisWriter writer(strDirectory, SmallSpectra(), false, false);
    writer.WriteSpectra(9);
    writer.Finish();
  }
  CAcquisitionFollower follower(strDirectory, {}, {});
  EXPECT_TRUE(follower.IsFinished());
  EXPECT_EQ(follower.Analysis().Count(), 9u);
  EXPECT_EQ(follower.Health().eState, EContainerState::Intact);
}

TEST(AcquisitionFollower, RefusesWhatIsNoAnalysis) {
  const TEST::CTempDir temp;
  EXPECT_THROW(CAcquisitionFollower(temp / "missing.d", {}, {}), EXPORT::CCannotOpenError);
}

}  // namespace
}  // namespace ZENIT::WATCH
