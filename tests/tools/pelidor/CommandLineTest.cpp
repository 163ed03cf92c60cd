/*
 * Runs the tool with good and bad command lines and checks exit status, standard output and
 * standard error. It covers the overview and per-command help, the version line, one-line usage
 * errors, and the double dash that ends options. The expected help is taken from the command
 * table, so every command listed there is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/pelidor/PelidorRun.h"
#include "tools/pelidor/PelidorConstants.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

TEST(CommandLineTest, OverviewListsEveryCommand) {
  const SRun help = RunTool({"--help"});
  EXPECT_EQ(help.nStatus, EXIT_OK);
  for (const SCommand& command : Commands()) EXPECT_NE(help.strOut.find(command.pszName), std::string::npos);
  // Without a command the overview is an error.
  const SRun none = RunTool({});
  // Without a command, the overview goes word for word to standard error instead, with the usage
  // status.
  EXPECT_EQ(none.nStatus, EXIT_USAGE);
  EXPECT_EQ(none.strOut, "");
  EXPECT_EQ(none.strErr, help.strOut);
}

TEST(CommandLineTest, VersionIsOneLineWithTheProjectVersion) {
  const SRun version = RunTool({"--version"});
  EXPECT_EQ(version.nStatus, EXIT_OK);
  EXPECT_EQ(version.strErr, "");
  // "pelidor 0.1.0" or "pelidor 0.1.0 (commit ...)": nothing may follow the number but a space.
  const std::string strStart = std::string("pelidor ") + PELIDOR_VERSION;
  ASSERT_EQ(version.strOut.rfind(strStart, 0), 0u) << version.strOut;
  // The character right after the version must end the line or start the commit note, so a longer
  // number that merely begins with the version cannot pass.
  EXPECT_TRUE(version.strOut[strStart.size()] == '\n' || version.strOut[strStart.size()] == ' ');
  EXPECT_EQ(std::count(version.strOut.begin(), version.strOut.end(), '\n'), 1);
  EXPECT_NE(RunTool({"--help"}).strOut.find("--version"), std::string::npos);
}

TEST(CommandLineTest, EveryCommandHasItsOwnHelpWhereverTheOptionStands) {
  for (const SCommand& command : Commands()) {
    for (const std::vector<std::string>& vecArgs : std::vector<std::vector<std::string>>{
             {command.pszName, "--help"}, {command.pszName, "some.d", "-h"}, {command.pszName, "--bogus", "--help"}}) {
      const SRun run = RunTool(vecArgs);
      EXPECT_EQ(run.nStatus, EXIT_OK) << command.pszName;
      EXPECT_EQ(run.strOut, command.pszHelp);
      EXPECT_EQ(run.strOut.rfind(std::string("Usage: pelidor ") + command.pszName, 0), 0u);
    }
  }
}

struct SBadLine {
  std::vector<std::string> vecArgs;
  std::string strError;  // the one line on standard error starts with it
};

class BadCommandLineTest : public ::testing::TestWithParam<SBadLine> {};

TEST_P(BadCommandLineTest, IsOneClearLineAndStatus64) {
  const SRun run = RunTool(GetParam().vecArgs);
  EXPECT_EQ(run.nStatus, EXIT_USAGE);
  EXPECT_EQ(run.strOut, "");
  // Only the start of the line is fixed, so messages may add detail. The newline count makes sure
  // there is exactly one line.
  EXPECT_EQ(run.strErr.rfind(GetParam().strError, 0), 0u) << run.strErr;
  EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 1);
}

// A spectrum number must be a positive whole number that fits: zero, a fraction and a too-large
// value are refused alike, while -1 is taken as an option.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLineTest,
    ::testing::Values(SBadLine{{"frobnicate", "a.d"}, "pelidor: unknown command 'frobnicate'"},
                      SBadLine{{"info"}, "pelidor info: missing analysis directory"},
                      SBadLine{{"info", "a.d", "b.d"}, "pelidor info: unexpected argument b.d"},
                      SBadLine{{"dump", "a.d", "--arrays"}, "pelidor dump: unknown option --arrays"},
                      SBadLine{{"dump", "a.d", "--threads"}, "pelidor dump: --threads needs a value"},
                      SBadLine{{"dump", "a.d", "--threads", "0"}, "pelidor dump: --threads needs a positive number"},
                      SBadLine{{"dump", "a.d", "--threads=2x"}, "pelidor dump: --threads needs a positive number"},
                      SBadLine{{"verify", "--profile", "a.d"}, "pelidor verify: unknown option --profile"},
                      SBadLine{{"spectrum", "a.d"}, "pelidor spectrum: missing spectrum number"},
                      SBadLine{{"spectrum", "a.d", "0"}, "pelidor spectrum: spectrum number must be"},
                      SBadLine{{"spectrum", "a.d", "2.5"}, "pelidor spectrum: spectrum number must be"},
                      SBadLine{{"spectrum", "a.d", "99999999999"}, "pelidor spectrum: spectrum number must be"},
                      SBadLine{{"spectrum", "a.d", "-1"}, "pelidor spectrum: unknown option -1"}));

TEST(CommandLineTest, DoubleDashLetsAnOperandBeginWithADash) {
  const SRun run = RunTool({"info", "--", "-odd.d"});
  // After the double dash, the dash-led name is an operand, so the tool goes as far as trying to
  // open it and fails because it does not exist.
  EXPECT_EQ(run.nStatus, EXIT_CANNOT_OPEN);
  EXPECT_EQ(run.strErr, "pelidor info: The analysis -odd.d does not exist.\n");
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
