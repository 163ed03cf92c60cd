// The convert command as the pelidor tool runs it: its place in the overview, its help, and the
// tool's exit statuses and error lines for what the export reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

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
  // The overview pads names to the longest command's ("chromatogram").
  EXPECT_NE(RunTool({"--help"}).strOut.find("  convert       " + std::string(CONVERT_SUMMARY)), std::string::npos);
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

  const SToolRun failed = RunTool({"convert", strModern, "-o", dir / "no" + "/such/folder.mzML"});
  EXPECT_EQ(failed.nStatus, 1);
}

}  // namespace
}  // namespace ZENIT::EXPORT
