#include "tools/zelgen/ZelGenRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ZODS-Core/DataStorageService/Tamrel/DataBlockTypes.h"
#include "tests/platform/TempDir.h"
#include "tests/zelwriter/WrittenAnalysis.h"
#include "zelwriter/AnalysisRecords.h"

namespace ZENIT::ZELGEN {
namespace {

using ZELWRITER::TEST::CWrittenAnalysis;
using ZENIT::TEST::CTempDir;

// The tool reports the file as the system spells paths.
const std::string SEPARATOR(1, static_cast<char>(std::filesystem::path::preferred_separator));

size_t SummaryCount(const CWrittenAnalysis& analysis) {
  return analysis.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY).size();
}

TEST(ZelGenRun, LiveRunReportsEachSessionAndEndsFinished) {
  CTempDir dir;
  SZelGenOptions options = ParseCommandLine({"--live", "--interval", "0", "--per-session", "2",
                                             "-n", "5", "--points", "20", dir / "live.d"});
  std::ostringstream out;
  RunZelGen(options, out);
  EXPECT_EQ(out.str(),
            "running: records written, 0 spectra\nrunning: 2 spectra\nrunning: 4 spectra\n"
            "running: 5 spectra\nfinished: " + dir / ("live.d" + SEPARATOR + "analysis.zel") +
                " with 5 spectra\n");
  CWrittenAnalysis analysis(dir / "live.d/analysis.zel");
  analysis.ExpectSound();
  EXPECT_EQ(analysis.AnalysisStatus(), Tamrel::ANALYSIS_STATUS_FINISHED);
  EXPECT_EQ(SummaryCount(analysis), 5u);
  EXPECT_EQ(analysis.Container().GetSessionCount(), 4u);  // records, then 2 + 2 + 1 spectra
}

TEST(ZelGenRun, SpreadsSpectraOverTheSessionsAskedFor) {
  CTempDir dir;
  std::ostringstream out;
  RunZelGen(ParseCommandLine({"-q", "--sessions", "3", "-n", "7", "--points", "20", dir / "s.d"}), out);
  EXPECT_EQ(out.str(), "");
  CWrittenAnalysis analysis(dir / "s.d/analysis.zel");
  analysis.ExpectSound();
  EXPECT_EQ(analysis.Container().GetSessionCount(), 3u);
  EXPECT_EQ(SummaryCount(analysis), 7u);
}

TEST(ZelGenRun, LeavesAnExistingAnalysisAloneWithoutForce) {
  CTempDir dir;
  std::ostringstream out;
  RunZelGen(ParseCommandLine({"-q", "-n", "2", "--points", "20", dir / "f.d"}), out);
  EXPECT_THROW(RunZelGen(ParseCommandLine({"-q", "-n", "4", dir / "f.d"}), out), std::runtime_error);
  EXPECT_EQ(SummaryCount(CWrittenAnalysis(dir / "f.d/analysis.zel")), 2u);
  RunZelGen(ParseCommandLine({"-q", "--force", "-n", "4", "--points", "20", dir / "f.d"}), out);
  EXPECT_EQ(SummaryCount(CWrittenAnalysis(dir / "f.d/analysis.zel")), 4u);
}

}  // namespace
}  // namespace ZENIT::ZELGEN
