/*
 * Checks the xic command against the library's ComputeXics. For each case, the TSV output is
 * parsed back into traces that must equal the library's traces exactly, one thread and two threads
 * must print the same text, and the JSON form must carry the same values. Further tests cover
 * targets read from TSV and JSON files, the order of --mz targets relative to file targets, a
 * selection that matches nothing, and usage errors. The fixture writes a 40-spectrum analysis with
 * 400 profile points per spectrum before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "query/Xic.h"
#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/JsonValue.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

using namespace QUERY;

// The TSV rows as traces again, one per target in the order met.
std::vector<STrace> TracesOfTsv(const std::string& strOut) {
  std::istringstream in(strOut);
  std::string strLine;
  std::getline(in, strLine);
  EXPECT_EQ(strLine, "target\tscan\tretention_time\tintensity");
  std::vector<STrace> vecTraces;
  while (std::getline(in, strLine)) {
    std::vector<std::string> vecColumns;
    std::istringstream columns(strLine);
    // getline with a tab delimiter keeps an empty field between two adjacent tabs, so column
    // positions hold.
    for (std::string strColumn; std::getline(columns, strColumn, '\t');) vecColumns.push_back(strColumn);
    EXPECT_EQ(vecColumns.size(), 4u) << strLine;
    // Stops on a malformed row so that columns 1 to 3 are never read from a shorter row.
    if (vecColumns.size() != 4) break;
    // Consecutive rows with the same target make one trace; a name that returns after another
    // target starts a new trace.
    if (vecTraces.empty() || vecTraces.back().strName != vecColumns[0]) {
      vecTraces.emplace_back();
      vecTraces.back().strName = vecColumns[0];
    }
    int32_t nScan = 0;
    double dTime = 0, dIntensity = 0;
    std::from_chars(vecColumns[1].data(), vecColumns[1].data() + vecColumns[1].size(), nScan);
    std::from_chars(vecColumns[2].data(), vecColumns[2].data() + vecColumns[2].size(), dTime);
    std::from_chars(vecColumns[3].data(), vecColumns[3].data() + vecColumns[3].size(), dIntensity);
    // The TSV scan starts at 1 while a trace index starts at 0, so scan 1 becomes index 0.
    vecTraces.back().Append(nScan - 1, dTime, dIntensity);
  }
  return vecTraces;
}

// Compares names, indices, retention times and intensities exactly, with no tolerance, so the
// printed numbers must parse back to the library's doubles.
void ExpectSameTraces(const std::vector<STrace>& vecGot, const std::vector<STrace>& vecExpected,
                      const std::string& strWhat) {
  // An ASSERT in a void helper returns only from the helper; the calling test goes on.
  ASSERT_EQ(vecGot.size(), vecExpected.size()) << strWhat;
  for (size_t i = 0; i < vecGot.size(); ++i) {
    EXPECT_EQ(vecGot[i].strName, vecExpected[i].strName) << strWhat;
    EXPECT_EQ(vecGot[i].Index(), vecExpected[i].Index()) << strWhat;
    EXPECT_EQ(vecGot[i].RetentionTime(), vecExpected[i].RetentionTime()) << strWhat;
    EXPECT_TRUE(std::ranges::equal(vecGot[i].Intensity(), vecExpected[i].Intensity())) << strWhat;
  }
}

class XicCommandTest : public ::testing::Test {
protected:
  // Writing the analysis in the constructor gives every test the same fresh analysis in its own
  // temporary directory.
  XicCommandTest() {
    m_settings.content.nPointsPerProfile = 400;
    WriteAnalysis(m_strPath, m_settings, 40);
  }
  ZENIT::TEST::CTempDir m_dir;
  std::string m_strPath = m_dir / "run.d";
  ZELWRITER::SAnalysisSettings m_settings;
};

TEST_F(XicCommandTest, WritesTheLibrarysTracesAsTsvAndJsonTheSameForAnyThreadCount) {
  // Targets at peaks of the first full scan, so the traces are not all zero.
  const auto written = WrittenSpectra(m_settings, 1)[0];
  // A middle peak and the last peak of the first spectrum, taken from what the writer produces.
  const double dMz1 = written.vecPeaks.at(written.vecPeaks.size() / 2).fMass;
  const double dMz2 = written.vecPeaks.back().fMass;
  // The command receives std::to_string text with six decimals, so the expected targets below are
  // parsed from the same text to give both sides the identical m/z.
  const std::string strMz1 = std::to_string(dMz1), strMz2 = std::to_string(dMz2);
  struct SCase {
    const char* pszWhat;
    std::vector<std::string> vecOptions;
    EXicAggregate eAggregate;
    int nMode;
    // The library-side counterpart of vecOptions: MS levels, scans, then a retention-time range,
    // with the fourth member left empty in every case.
    SSpectrumSelection selection;
  } arrCases[] = {
      {"sums of line data", {}, EXicAggregate::Sum, QUERY_MODE_LINE, {}},
      {"maxima of profiles in a time range", {"--max", "--profile", "--rt", "36-60"}, EXicAggregate::Max,
       QUERY_MODE_PROFILE, {{}, {}, SRetentionTimeRange{36, 60}, {}}},
      {"MS2 of some scans", {"--ms-level", "2", "--scans", "2-20"}, EXicAggregate::Sum, QUERY_MODE_LINE,
       {CIntegerSet::Parse("2"), CIntegerSet::Parse("2-20"), {}, {}}},
  };
  std::vector<SXicTarget> vecTargets = {{std::stod(strMz1), {0.5, EToleranceUnit::Da}, {}, {}, {}},
                                        {std::stod(strMz2), {0.5, EToleranceUnit::Da}, {}, {}, {}}};
  for (const SCase& c : arrCases) {
    SQueryRun run;
    run.selection = c.selection;
    run.nMode = c.nMode;
    const std::vector<STrace> vecExpected = ComputeXics(m_strPath, vecTargets, c.eAggregate, run);
    // A non-empty first trace ensures the comparison checks real values rather than two empty
    // traces.
    ASSERT_GT(vecExpected[0].Size(), 0u) << c.pszWhat;

    // Uses both spellings, "--mz value" and "--mz=value"; "0.5da" matches the 0.5 Da of the
    // library targets.
    std::vector<std::string> vecArgs = {"xic", m_strPath, "--mz", strMz1, "--mz=" + strMz2, "--tol", "0.5da"};
    vecArgs.insert(vecArgs.end(), c.vecOptions.begin(), c.vecOptions.end());
    std::vector<std::string> vecOne = vecArgs, vecTwo = vecArgs;
    vecOne.insert(vecOne.end(), {"--threads", "1"});
    vecTwo.insert(vecTwo.end(), {"--threads", "2"});
    const SRun one = RunTool(vecOne);
    ASSERT_EQ(one.nStatus, 0) << c.pszWhat << ": " << one.strErr;
    EXPECT_EQ(one.strErr, "");
    ExpectSameTraces(TracesOfTsv(one.strOut), vecExpected, c.pszWhat);
    // Two threads must give text byte for byte identical to one thread.
    EXPECT_EQ(RunTool(vecTwo).strOut, one.strOut) << c.pszWhat;

    // vecTwo still holds --threads 2, so this JSON run is also the two-thread run.
    vecTwo.insert(vecTwo.end(), {"--format", "json"});
    const SRun json = RunTool(vecTwo);
    ASSERT_EQ(json.nStatus, 0) << json.strErr;
    const SJsonValue document = ParseJson(json.strOut);
    const SJsonValue& traces = document["traces"];
    ASSERT_EQ(traces.vecElements.size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
      EXPECT_EQ(traces[t]["target"].strValue, vecExpected[t].strName);
      EXPECT_EQ(traces[t]["mz"].dValue, vecTargets[t].dMz);
      // The tolerance comes back as text, in the form written on the command line.
      EXPECT_EQ(traces[t]["tol"].strValue, "0.5da");
      ASSERT_EQ(traces[t]["intensity"].vecElements.size(), vecExpected[t].Size());
      for (size_t i = 0; i < vecExpected[t].Size(); ++i) {
        // JSON scan numbers also start at 1, hence index plus one.
        EXPECT_EQ(traces[t]["scan"][i].dValue, vecExpected[t].Index()[i] + 1);
        EXPECT_EQ(traces[t]["retention_time"][i].dValue, vecExpected[t].RetentionTime()[i]);
        EXPECT_EQ(traces[t]["intensity"][i].dValue, vecExpected[t].Intensity()[i]);
      }
    }
  }
}

TEST_F(XicCommandTest, ReadsTargetsFromTsvAndJsonFilesWithTheirNamesAndWindows) {
  // The first target has its own tolerance; the second has none of its own and an end time in
  // minutes.
  const std::string strTsv = m_dir.WriteFile("targets.tsv",
                                             "mz\ttol\trt_start\trt_end\tname\n"
                                             "500\t1da\t\t\tfirst\n"
                                             "700\t\t35\t0.75min\tsecond\n");
  const std::string strJson = m_dir.WriteFile(
      "targets.json", R"([{"mz": 500, "tol": "1da", "name": "first"},
                          {"mz": 700, "rt_start": 35, "rt_end": "0.75min", "name": "second"}])");
  // The first target keeps its 1 Da; the second takes the 2 Da from --tol, and 0.75min becomes 45,
  // giving a window of 35 to 45.
  const std::vector<SXicTarget> vecTargets = {{500, {1, EToleranceUnit::Da}, {}, {}, "first"},
                                              {700, {2, EToleranceUnit::Da}, SRetentionTimeRange{35, 45}, {}, "second"}};
  // The reference uses summed intensities and no selection, matching the command run without
  // selection options.
  const std::vector<STrace> vecExpected = ComputeXics(m_strPath, vecTargets, EXicAggregate::Sum, SQueryRun{});
  // The window must shorten the second trace without emptying it, which shows it was applied.
  ASSERT_LT(vecExpected[1].Size(), vecExpected[0].Size());
  ASSERT_GT(vecExpected[1].Size(), 0u);
  for (const std::string& strFile : {strTsv, strJson}) {
    const SRun run = RunTool({"xic", m_strPath, "--targets", strFile, "--tol", "2da"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    ExpectSameTraces(TracesOfTsv(run.strOut), vecExpected, strFile);
  }
  // A name with a tab stays one field.
  const SRun tabbed = RunTool({"xic", m_strPath, "--targets",
                               m_dir.WriteFile("tabbed.json", R"([{"mz": 500, "tol": "1da", "name": "a\tb"}])")});
  ASSERT_EQ(tabbed.nStatus, 0) << tabbed.strErr;
  // The tab inside the name is printed as a space, so the row keeps its four columns.
  EXPECT_EQ(TracesOfTsv(tabbed.strOut).at(0).strName, "a b");
  // --mz targets come first, then the file's.
  const SRun both = RunTool({"xic", m_strPath, "--targets", strTsv, "--tol", "2da", "--mz", "600"});
  ASSERT_EQ(both.nStatus, 0) << both.strErr;
  const std::vector<STrace> vecBoth = TracesOfTsv(both.strOut);
  ASSERT_EQ(vecBoth.size(), 3u);
  EXPECT_EQ(vecBoth[0].strName, "600");
  EXPECT_EQ(vecBoth[1].strName, "first");
}

TEST_F(XicCommandTest, ASelectionThatMatchesNothingIsAnEmptyTableAndExitZero) {
  for (const char* pszFormat : {"tsv", "json"}) {
    // Only 40 spectra were written, so scans from 1000 up select nothing.
    const SRun run = RunTool({"xic", m_strPath, "--mz", "500", "--tol", "10ppm", "--scans", "1000-", "--format", pszFormat});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    if (std::string(pszFormat) == "tsv") {
      EXPECT_EQ(run.strOut, "target\tscan\tretention_time\tintensity\n");
    } else {
      const SJsonValue document = ParseJson(run.strOut);
      // JSON still lists the one target, with an empty intensity array.
      ASSERT_EQ(document["traces"].vecElements.size(), 1u);
      EXPECT_TRUE(document["traces"][0]["intensity"].vecElements.empty());
    }
  }
}

TEST_F(XicCommandTest, RefusesATargetsFileLineNamingFileAndLineAndNoTarget) {
  const std::string strBad = m_dir.WriteFile("bad.tsv", "mz\ttol\n500\t10ppm\n700\t-3ppm\n");
  struct SCase {
    std::vector<std::string> vecArgs;
    std::vector<const char*> vecSaying;
  } arrCases[] = {
      {{"xic", m_strPath, "--targets", strBad}, {"bad.tsv", "line 3", "'-3ppm'"}},
      {{"xic", m_strPath, "--targets", m_dir / "none.tsv"}, {"none.tsv", "cannot be read"}},
      {{"xic", m_strPath}, {"no target"}},
      {{"xic", m_strPath, "--tol", "10ppm"}, {"no target"}},
      {{"xic", m_strPath, "--mz", "500"}, {"--mz needs --tol"}},
      {{"xic", m_strPath, "--mz", "0", "--tol", "10ppm"}, {"'0'"}},
      {{"xic", m_strPath, "--mz", "500", "--tol", "10"}, {"'10'", "unit"}},
  };
  // Every case is a usage error: exit 64, a single line starting with "pelidor xic: ", and every
  // listed fragment in that line.
  for (const SCase& c : arrCases) {
    const SRun run = RunTool(c.vecArgs);
    EXPECT_EQ(run.nStatus, 64) << run.strErr;
    EXPECT_EQ(run.strOut, "");
    EXPECT_EQ(run.strErr.rfind("pelidor xic: ", 0), 0u) << run.strErr;
    EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 1) << run.strErr;
    for (const char* pszSaying : c.vecSaying) EXPECT_NE(run.strErr.find(pszSaying), std::string::npos) << run.strErr;
  }
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
