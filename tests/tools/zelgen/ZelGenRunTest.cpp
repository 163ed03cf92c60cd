/*
 * Tests RunZelGen, fed options from ParseCommandLine, as it writes a synthetic analysis into a
 * temporary directory and prints progress to the stream it is given. Each test reads the resulting
 * analysis.zel back through CWrittenAnalysis and checks its soundness, status, session count and
 * number of summary blocks. The cases cover live writing session by session and spreading spectra
 * over a fixed number of sessions. They also cover refusing to overwrite an existing analysis
 * unless --force is given, and building scans from the peptides of a FASTA file with a truth table
 * written beside them.
 */
#include "tools/zelgen/ZelGenRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Spectra are counted by their DATABLOCK_ANALYSIS_DATA_SUMMARY blocks; every spectrum count in
// these tests goes through this.
size_t SummaryCount(const CWrittenAnalysis& analysis) {
  return analysis.BlocksOfType(Tamrel::DATABLOCK_ANALYSIS_DATA_SUMMARY).size();
}

TEST(ZelGenRun, LiveRunReportsEachSessionAndEndsFinished) {
  CTempDir dir;
  // Five spectra in sessions of at most two give sessions of 2, 2 and 1, after a first session
  // that holds the records only.
  SZelGenOptions options = ParseCommandLine({"--live", "--interval", "0", "--per-session", "2",
                                             "-n", "5", "--points", "20", dir / "live.d"});
  std::ostringstream out;
  RunZelGen(options, out);
  // Each running line gives the total number of spectra after a session closes (0, 2, 4, then 5),
  // and the finished line names the file with the native separator.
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
  // With -q nothing is printed, yet the seven spectra are still spread over exactly the three
  // sessions asked for.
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
  // A second run into the same directory without --force must throw, and the first run's two
  // spectra must survive it.
  EXPECT_THROW(RunZelGen(ParseCommandLine({"-q", "-n", "4", dir / "f.d"}), out), std::runtime_error);
  EXPECT_EQ(SummaryCount(CWrittenAnalysis(dir / "f.d/analysis.zel")), 2u);
  // With --force the same directory is written again and now holds four spectra.
  RunZelGen(ParseCommandLine({"-q", "--force", "-n", "4", "--points", "20", dir / "f.d"}), out);
  EXPECT_EQ(SummaryCount(CWrittenAnalysis(dir / "f.d/analysis.zel")), 4u);
}

// A full scan and an MS/MS scan per tryptic peptide, and the truth file names the peptide of each
// MS/MS scan by its scan number (counting from 1).
TEST(ZelGenRun, PeptidesWriteTwoScansEachAndTheTruth) {
  CTempDir dir;
  // P1 splits after its K into LVNELTEFAK and TCVADESHAGCEK; P2 gives SLHTLFGDELCK, while its
  // trailing VASLR is not among the listed peptides, so three peptides yield six spectra.
  std::ofstream(dir / "p.fasta") << ">P1 a protein\nLVNELTEFAKTCVADESHAGCEK\n>P2\nSLHTLFGDELCKVASLR\n";
  std::ostringstream out;
  RunZelGen(ParseCommandLine({"--peptides", dir / "p.fasta", dir / "p.d"}), out);
  EXPECT_EQ(out.str(), "finished: " + dir / ("p.d" + SEPARATOR + "analysis.zel") + " with 6 spectra, 3 peptides listed in " +
                           dir / ("p.d" + SEPARATOR + "peptides.tsv") + "\n");
  CWrittenAnalysis analysis(dir / "p.d/analysis.zel");
  analysis.ExpectSound();
  EXPECT_EQ(SummaryCount(analysis), 6u);
  std::ifstream truth(dir / "p.d/peptides.tsv");
  std::vector<std::string> vecLines;
  // Each line is cut at its last tab, so the final column takes no part in the comparison.
  for (std::string strLine; std::getline(truth, strLine);) vecLines.push_back(strLine.substr(0, strLine.rfind('\t')));
  // Full scans take the odd numbers, so the MS/MS scans are 2, 4 and 6, each right after its
  // peptide's full scan.
  EXPECT_EQ(vecLines, (std::vector<std::string>{"scan\tpeptide\tprotein\tcharge", "2\tLVNELTEFAK\tP1\t2",
                                                "4\tTCVADESHAGCEK\tP1\t2", "6\tSLHTLFGDELCK\tP2\t2"}));

  // A sequence holding a J, and a FASTA path that does not exist, must each make the run throw
  // std::runtime_error.
  std::ofstream(dir / "bad.fasta") << ">P1\nPEPTIDEJ\n";
  EXPECT_THROW(RunZelGen(ParseCommandLine({"--peptides", dir / "bad.fasta", dir / "b.d"}), out), std::runtime_error);
  EXPECT_THROW(RunZelGen(ParseCommandLine({"--peptides", dir / "missing.fasta", dir / "m.d"}), out), std::runtime_error);
}

}  // namespace
}  // namespace ZENIT::ZELGEN
