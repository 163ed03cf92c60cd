/*
 * Runs the tool's chromatogram command on a generated analysis. Its table and JSON output are
 * compared with the trace the query library computes for the same mode and spectrum selection.
 * TraceOfTsv turns the table back into a trace, so both sides are compared as traces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "query/Chromatogram.h"
#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/JsonValue.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

using namespace QUERY;

STrace TraceOfTsv(const std::string& strOut) {
  std::istringstream in(strOut);
  std::string strLine;
  std::getline(in, strLine);
  EXPECT_EQ(strLine, "scan\tretention_time\tintensity");
  STrace trace;
  while (std::getline(in, strLine)) {
    int32_t nScan = 0;
    double dTime = 0, dIntensity = 0;
    const char* p = strLine.data();
    const char* pEnd = p + strLine.size();
    // from_chars stops at the tab, and adding one steps past it to the next column.
    p = std::from_chars(p, pEnd, nScan).ptr + 1;
    p = std::from_chars(p, pEnd, dTime).ptr + 1;
    std::from_chars(p, pEnd, dIntensity);
    // The table numbers scans from one while the trace indexes from zero, so scan 1 becomes index
    // 0.
    trace.Append(nScan - 1, dTime, dIntensity);
  }
  return trace;
}

TEST(ChromatogramCommand, WritesTheTicOrBpcOfTheSelectionAsTheLibraryComputesIt) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "run.d";
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 300;
  WriteAnalysis(strPath, settings, 30);
  struct SCase {
    std::vector<std::string> vecOptions;
    bool bBasePeak;
    int nMode;
    SSpectrumSelection selection;
  } arrCases[] = {
      {{}, false, QUERY_MODE_LINE, {}},
      {{"--tic", "--profile"}, false, QUERY_MODE_PROFILE, {}},
      {{"--bpc", "--ms-level", "1"}, true, QUERY_MODE_LINE, {CIntegerSet::Parse("1"), {}, {}, {}}},
      {{"--bpc", "--profile", "--scans", "5-12,20-"}, true, QUERY_MODE_PROFILE, {{}, CIntegerSet::Parse("5-12,20-"), {}, {}}},
  };
  // Each case sets the library run's mode and selection to what its command-line options ask for,
  // so the library yields the expected trace without going through the tool.
  for (const SCase& c : arrCases) {
    SQueryRun run;
    run.nMode = c.nMode;
    run.selection = c.selection;
    const SChromatograms expected = ComputeChromatograms(strPath, run);
    const STrace& trace = c.bBasePeak ? expected.bpc : expected.tic;
    std::vector<std::string> vecArgs = {"chromatogram", strPath, "--threads", "2"};
    vecArgs.insert(vecArgs.end(), c.vecOptions.begin(), c.vecOptions.end());
    const SRun tsv = RunTool(vecArgs);
    ASSERT_EQ(tsv.nStatus, 0) << tsv.strErr;
    const STrace got = TraceOfTsv(tsv.strOut);
    EXPECT_EQ(got.Index(), trace.Index());
    EXPECT_EQ(got.RetentionTime(), trace.RetentionTime());
    EXPECT_TRUE(std::ranges::equal(got.Intensity(), trace.Intensity()));

    vecArgs.insert(vecArgs.end(), {"--format", "json"});
    const SRun json = RunTool(vecArgs);
    ASSERT_EQ(json.nStatus, 0) << json.strErr;
    const SJsonValue document = ParseJson(json.strOut);
    EXPECT_EQ(document["chromatogram"].strValue, c.bBasePeak ? "BPC" : "TIC");
    ASSERT_EQ(document["intensity"].vecElements.size(), trace.Size());
    for (size_t i = 0; i < trace.Size(); ++i) {
      // JSON scan numbers are one-based too: the point's index plus one.
      EXPECT_EQ(document["scan"][i].dValue, trace.Index()[i] + 1);
      EXPECT_EQ(document["intensity"][i].dValue, trace.Intensity()[i]);
    }
  }
}

TEST(ChromatogramCommand, RefusesBothKindsAtOnceAndWritesAnEmptyTableForNoSpectra) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "run.d";
  WriteAnalysis(strPath, {}, 4);
  const SRun both = RunTool({"chromatogram", strPath, "--tic", "--bpc"});
  // Asking for TIC and BPC together is a usage error with status 64.
  EXPECT_EQ(both.nStatus, 64);
  EXPECT_NE(both.strErr.find("not both"), std::string::npos) << both.strErr;
  // A retention time range starting at 100000 selects no spectrum. This is not an error, and only
  // the header line is written.
  const SRun none = RunTool({"chromatogram", strPath, "--rt", "100000-"});
  EXPECT_EQ(none.nStatus, 0) << none.strErr;
  EXPECT_EQ(none.strOut, "scan\tretention_time\tintensity\n");
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
