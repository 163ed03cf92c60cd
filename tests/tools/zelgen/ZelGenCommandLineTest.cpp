/*
 * Tests ParseCommandLine, which turns zelgen's argument list into SZelGenOptions or throws
 * CUsageError, and checks that HelpText names every option. Each test builds the argument vector
 * itself, directly or by splitting a string, and calls the parser in process. The tests cover the
 * defaults, each option's effect, quoting edge cases, the refused inputs, and help and version.
 */
#include "tools/zelgen/ZelGenCommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace ZENIT::ZELGEN {
namespace {

using ZELWRITER::EItemBlocks;
using ZELWRITER::EPrecursorForm;
using ZELWRITER::EProfileCoding;
using ZELWRITER::ESummaryBlocks;

// Splits on whitespace only, so an argument containing a blank cannot be written this way; the
// date test builds its vector by hand for that reason.
std::vector<std::string> Split(const std::string& strLine) {
  std::vector<std::string> vecArgs;
  std::istringstream in(strLine);
  for (std::string strArg; in >> strArg;) vecArgs.push_back(strArg);
  return vecArgs;
}

TEST(ZelGenCommandLine, DirectoryAloneGivesTheDefaults) {
  // A lone positional argument is the output directory; the expected defaults are 30 spectra, 1
  // session, compression on, and the other settings equal to a default-constructed
  // SAnalysisSettings.
  const SZelGenOptions options = ParseCommandLine({"out.d"});
  const ZELWRITER::SAnalysisSettings defaults;
  EXPECT_EQ(options.strDirectory, "out.d");
  EXPECT_EQ(options.nSpectra, 30u);
  EXPECT_EQ(options.nSessions, 1u);
  EXPECT_FALSE(options.bLive);
  EXPECT_FALSE(options.bReplace);
  EXPECT_EQ(options.settings.nSummaryFormat, defaults.nSummaryFormat);
  EXPECT_EQ(options.settings.eProfile, defaults.eProfile);
  EXPECT_EQ(options.settings.content.nSeed, defaults.content.nSeed);
  EXPECT_TRUE(options.settings.bCompress);
}

TEST(ZelGenCommandLine, EachOptionSetsItsSetting) {
  using ZELWRITER::SUMMARY_FORMAT_0;
  using ZELWRITER::SUMMARY_FORMAT_1;
  struct Case {
    const char* szArgs;
    std::function<bool(const SZelGenOptions&)> holds;
  };
  // Each case pairs its arguments with a predicate on the parsed result; the cases cover "--opt
  // value" and "--opt=value", the short forms -n and -q, and the largest 64-bit seed.
  const Case cases[] = {
      {"--spectra 12", [](auto& o) { return o.nSpectra == 12; }},
      {"-n 0", [](auto& o) { return o.nSpectra == 0; }},
      {"--points=50", [](auto& o) { return o.settings.content.nPointsPerProfile == 50; }},
      {"--points-per-unit 20", [](auto& o) { return o.settings.content.nPointsPerUnit == 20; }},
      {"--ms-levels 2", [](auto& o) { return o.settings.content.nMaxMsLevel == 2; }},
      {"--seed 18446744073709551615", [](auto& o) { return o.settings.content.nSeed == UINT64_MAX; }},
      {"--start-time 12.5", [](auto& o) { return o.settings.content.dStartSeconds == 12.5; }},
      {"--summary-format 1", [](auto& o) { return o.settings.nSummaryFormat == SUMMARY_FORMAT_1; }},
      {"--summary-format 0", [](auto& o) { return o.settings.nSummaryFormat == SUMMARY_FORMAT_0; }},
      {"--profile zerorun", [](auto& o) { return o.settings.eProfile == EProfileCoding::ZeroRun; }},
      {"--profile none", [](auto& o) { return o.settings.eProfile == EProfileCoding::None; }},
      {"--precursors long", [](auto& o) { return o.settings.ePrecursorForm == EPrecursorForm::Long; }},
      {"--items fallback", [](auto& o) { return o.settings.eItems == EItemBlocks::Fallback; }},
      {"--summaries old", [](auto& o) { return o.settings.eSummaryBlocks == ESummaryBlocks::Old; }},
      {"--summary-collection", [](auto& o) { return o.settings.bSummaryCollection; }},
      {"--directory-version 2.1",
       [](auto& o) { return o.settings.directoryVersion == ZRL::GENERIC::CVersionNumber(2, 1); }},
      {"--vartab-version 1.0",
       [](auto& o) { return o.settings.varTabVersion == ZRL::GENERIC::CVersionNumber(1, 0); }},
      {"--module-kind none", [](auto& o) { return o.settings.nModuleKind == 0 && o.settings.nModuleKey == 0; }},
      {"--module-kind 5000", [](auto& o) { return o.settings.nModuleKind == 5000; }},
      {"--compress off", [](auto& o) { return !o.settings.bCompress; }},
      {"--records oldest", [](auto& o) { return o.settings.bOldestRecords; }},
      {"--sessions 3", [](auto& o) { return o.nSessions == 3; }},
      {"--live --interval 20 --per-session 2",
       [](auto& o) { return o.bLive && o.nIntervalMs == 20 && o.nPerSession == 2; }},
      {"--live --pause-after 10 --pause 3000",
       [](auto& o) { return o.bLive && o.nPauseAfter == 10 && o.nPauseMs == 3000; }},
      {"--acquired=2001-02-03T04:05:06",
       [](auto& o) { return o.settings.acquired == ZRL::GENERIC::CDateTime(2001, 2, 3, 4, 5, 6); }},
      {"--operator Smith --sample S1 --method M1",
       [](auto& o) { return o.settings.strOperator == "Smith" && o.settings.strSample == "S1" && o.settings.strMethod == "M1"; }},
      {"--force -q", [](auto& o) { return o.bReplace && o.bQuiet; }},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels any failure in this iteration with the case's arguments.
    SCOPED_TRACE(c.szArgs);
    std::vector<std::string> vecArgs = Split(c.szArgs);
    // The directory goes last, after all options.
    vecArgs.push_back("dir");
    const SZelGenOptions options = ParseCommandLine(vecArgs);
    EXPECT_TRUE(c.holds(options));
    EXPECT_EQ(options.strDirectory, "dir");
  }
}

TEST(ZelGenCommandLine, DateWithBlankAndDirectoryAfterDoubleDash) {
  // The date is a single argument containing a blank; after "--", a leading dash is taken as the
  // directory, not as an option.
  const SZelGenOptions options = ParseCommandLine({"--acquired", "2001-02-03 04:05:06", "--", "-odd"});
  EXPECT_EQ(options.settings.acquired, ZRL::GENERIC::CDateTime(2001, 2, 3, 4, 5, 6));
  EXPECT_EQ(options.strDirectory, "-odd");
}

TEST(ZelGenCommandLine, RefusesWhatItCannotDo) {
  // Refusals: no directory, two directories, an unknown option, an option missing its value,
  // malformed or negative numbers, an impossible calendar date, pause or records options combined
  // in ways the parser rejects, and --peptides with options it does not accept alongside it.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a", "b"},
      {"--bogus", "dir"},
      {"dir", "--spectra"},
      {"--spectra", "12x", "dir"},
      {"--spectra", "-1", "dir"},
      {"--ms-levels", "4", "dir"},
      {"--points", "0", "dir"},
      {"--summary-format", "5", "dir"},
      {"--profile", "fancy", "dir"},
      {"--directory-version", "2.0", "dir"},
      {"--force=yes", "dir"},
      {"--acquired", "2001-02-30 04:05:06", "dir"},
      {"--acquired", "yesterday", "dir"},
      {"--start-time", "-3", "dir"},
      {"--live", "--records", "oldest", "dir"},
      {"--pause-after", "10", "--pause", "3000", "dir"},
      {"--live", "--pause-after", "0", "dir"},
      {"--summary-format", "3", "--start-time", "300000", "dir"},
      {"--truth", "t.tsv", "dir"},
      {"--peptides", "p.fasta", "--live", "dir"},
      {"--peptides", "p.fasta", "--sessions", "2", "dir"},
      {"--peptides", "p.fasta", "--crash-after", "line", "dir"},
      {"--peptides", "p.fasta", "-n", "10", "dir"},
  };
  for (const auto& vecArgs : cases) {
    SCOPED_TRACE(testing::PrintToString(vecArgs));
    EXPECT_THROW(ParseCommandLine(vecArgs), CUsageError);
  }
  // The same start time is accepted with summary format 4, so the refusal above comes from its
  // pairing with format 3.
  EXPECT_NO_THROW(ParseCommandLine({"--summary-format", "4", "--start-time", "300000", "dir"}));
}

TEST(ZelGenCommandLine, HelpNeedsNoDirectoryAndNamesEveryOption) {
  // Help and version need no directory argument.
  EXPECT_TRUE(ParseCommandLine({"--help"}).bHelp);
  EXPECT_TRUE(ParseCommandLine({"-h"}).bHelp);
  EXPECT_TRUE(ParseCommandLine({"--version"}).bVersion);
  EXPECT_FALSE(ParseCommandLine({"dir"}).bVersion);
  // Every option, --peptides and --truth included, must appear in the help text.
  const std::string strHelp = HelpText();
  for (const char* szOption :
       {"--spectra", "--points", "--points-per-unit", "--ms-levels", "--seed", "--start-time",
        "--acquired", "--operator", "--sample", "--method", "--summary-format", "--profile",
        "--precursors", "--items", "--summaries", "--summary-collection", "--directory-version",
        "--vartab-version", "--module-kind", "--compress", "--records", "--sessions", "--live",
        "--interval", "--per-session", "--pause-after", "--pause", "--force", "--quiet", "--help", "--version",
        "--peptides", "--truth"})
    EXPECT_NE(strHelp.find(szOption), std::string::npos) << szOption;
}

}  // namespace
}  // namespace ZENIT::ZELGEN
