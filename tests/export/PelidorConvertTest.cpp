// The convert command as the pelidor tool runs it: its place in the overview, its help, and the
// tool's exit statuses and error lines for what the export reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/platform/TempDir.h"
#include "export/ConvertCommand.h"
#include "tools/pelidor/Command.h"

namespace ZENIT::EXPORT {
namespace {

struct SToolRun {
  int nStatus = -1;
  std::string strOut, strErr;
};

SToolRun RunTool(const std::vector<std::string>& vecArgs) {
  std::ostringstream out, err;
  SToolRun run;
  run.nStatus = PELIDOR::RunPelidor(vecArgs, out, err);
  run.strOut = out.str();
  run.strErr = err.str();
  return run;
}

TEST(PelidorConvert, IsACommandOfTheTool) {
  // The overview's line of the command, however wide its name column.
  const std::string strOverview = RunTool({"--help"}).strOut;
  const size_t nLine = strOverview.find("\n  convert ");
  ASSERT_NE(nLine, std::string::npos) << strOverview;
  const std::string strLine = strOverview.substr(nLine + 1, strOverview.find('\n', nLine + 1) - nLine - 1);
  EXPECT_TRUE(strLine.ends_with(" " + std::string(CONVERT_SUMMARY))) << strLine;
  EXPECT_EQ(strLine.find_first_not_of(' ', 9), strLine.size() - std::string(CONVERT_SUMMARY).size()) << strLine;
  const SToolRun help = RunTool({"convert", "--help"});
  EXPECT_EQ(help.nStatus, 0);
  EXPECT_EQ(help.strOut, CONVERT_HELP);
}

TEST(PelidorConvert, ExitStatusSaysWhatHappened) {
  ZENIT::TEST::CTempDir dir;
  const std::string strModern = std::string(PELIDOR_FIXTURES_DIR) + "/modern.d";
  const SToolRun converted = RunTool({"convert", strModern, "-o", dir / "m.mzML"});
  EXPECT_EQ(converted.nStatus, 0) << converted.strErr;
  EXPECT_TRUE(std::filesystem::exists(dir / "m.mzML"));

  const SToolRun usage = RunTool({"convert", strModern});
  EXPECT_EQ(usage.nStatus, 64);
  EXPECT_EQ(usage.strErr, "pelidor convert: missing -o OUTPUT (see 'pelidor convert --help')\n");

  const SToolRun missing = RunTool({"convert", dir / "nothing", "-o", dir / "n.mzML"});
  EXPECT_EQ(missing.nStatus, 2);
  EXPECT_NE(missing.strErr.find("does not exist"), std::string::npos) << missing.strErr;

  // The folders of the output are made; a file where one of them should be fails the conversion.
  std::ofstream(dir / "file").put('x');
  const SToolRun failed = RunTool({"convert", strModern, "-o", dir / "file" + "/folder/run.mzML"});
  EXPECT_EQ(failed.nStatus, 1);
  EXPECT_NE(failed.strErr.find("cannot create the folder"), std::string::npos) << failed.strErr;
}

// The file's name gives the format and its folders are made; a name that contradicts --format,
// or states none, is a bad command line that says what to type, and nothing is written.
TEST(PelidorConvert, OutputNameGivesTheFormat) {
  ZENIT::TEST::CTempDir dir;
  const std::string strModern = std::string(PELIDOR_FIXTURES_DIR) + "/modern.d";
  const SToolRun mgf = RunTool({"convert", strModern, "-o", dir / "new/dir/run.mgf"});
  EXPECT_EQ(mgf.nStatus, 0) << mgf.strErr;
  std::ostringstream text;
  text << std::ifstream(dir / "new/dir/run.mgf").rdbuf();
  EXPECT_TRUE(text.str().starts_with("BEGIN IONS\nTITLE=modern.")) << "not MGF";

  const SToolRun contradiction = RunTool({"convert", strModern, "-o", dir / "run.mzML", "--format", "mgf"});
  EXPECT_EQ(contradiction.nStatus, 64);
  EXPECT_EQ(contradiction.strErr, "pelidor convert: -o " + dir / "run.mzML" + " names an mzML file but --format is mgf: give -o " +
                                      dir / "run.mgf" + ", or leave out --format (see 'pelidor convert --help')\n");
  const SToolRun unknown = RunTool({"convert", strModern, "-o", dir / "x.txt"});
  EXPECT_EQ(unknown.nStatus, 64);
  EXPECT_NE(unknown.strErr.find("give -o " + dir / "x.mzML"), std::string::npos) << unknown.strErr;
  EXPECT_FALSE(std::filesystem::exists(dir / "run.mzML"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));
}

// A selection or filter that cannot be read is a bad command line, on one line naming the value;
// a selection of nothing is a conversion like any other.
TEST(PelidorConvert, BadSelectionOrFilterExits64NamingTheValue) {
  ZENIT::TEST::CTempDir dir;
  const std::string strModern = std::string(PELIDOR_FIXTURES_DIR) + "/modern.d";
  for (const auto& [strOption, strValue] : std::vector<std::pair<std::string, std::string>>{
           {"--scans", "3-1"}, {"--rt", "10-5min"}, {"--ms-level", "x"}, {"--most-intense", "many"}, {"--min-fraction", "2"}}) {
    const SToolRun run = RunTool({"convert", strModern, "-o", dir / "bad.mzML", strOption, strValue});
    EXPECT_EQ(run.nStatus, 64) << strOption;
    EXPECT_NE(run.strErr.find("'" + strValue + "'"), std::string::npos) << run.strErr;
    EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 1) << run.strErr;
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.mzML"));
  }
  const SToolRun nothing = RunTool({"convert", strModern, "-o", dir / "none.mzML", "--scans", "100-", "--indexed"});
  EXPECT_EQ(nothing.nStatus, 0) << nothing.strErr;
  EXPECT_TRUE(std::filesystem::exists(dir / "none.mzML"));
}

}  // namespace
}  // namespace ZENIT::EXPORT
