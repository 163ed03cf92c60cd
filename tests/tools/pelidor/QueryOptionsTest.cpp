/*
 * Runs each of the query commands xic, chromatogram and spectra in process against a freshly
 * written three-spectrum analysis, and checks that every bad option value in the table is refused
 * in the same way by all three. For each command it also checks that an analysis that does not
 * exist exits 2 rather than 64, and that the command's help lists the shared selection options.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

// The options the query commands share refuse the same values in the same way: exit 64, one
// line naming the command and the value, nothing on standard output.
TEST(QueryOptions, EveryQueryCommandRefusesABadValueNamingIt) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "run.d";
  WriteAnalysis(strPath, {}, 3);
  // One refusal: the options appended after the command's own arguments, and a fragment that the
  // error line must contain.
  struct SCase {
    std::vector<std::string> vecOptions;
    const char* pszSaying;
  } arrCases[] = {
      {{"--rt", "20-10"}, "'20-10' is reversed"},
      {{"--rt", "10-10"}, "'10-10' is empty"},
      {{"--rt", "10-20h"}, "'20h'"},
      {{"--scans", "1,,3"}, "'1,,3'"},
      {{"--scans", "5-1"}, "'5-1'"},
      {{"--ms-level", "0"}, "'0'"},
      {{"--precursor-mz", "abc"}, "'abc'"},
      {{"--precursor-mz", "500", "--precursor-tol", "0ppm"}, "'0ppm' must be above zero"},
      {{"--precursor-mz", "500", "--precursor-tol", "5mmu"}, "unknown unit 'mmu'"},
      {{"--precursor-tol", "5ppm"}, "needs --precursor-mz"},
      {{"--format", "xml"}, "'xml'"},
      {{"--threads", "0"}, "'0'"},
      {{"--rt"}, "--rt needs a value"},
      {{"--bogus"}, "unknown option --bogus"},
  };
  for (const char* pszCommand : {"xic", "chromatogram", "spectra"}) {
    for (const SCase& c : arrCases) {
      std::vector<std::string> vecArgs = {pszCommand, strPath};
      // xic refuses to run without a target and a tolerance, so these come first; without them
      // every case would fail on the missing target instead of on the option under test.
      if (std::string(pszCommand) == "xic") vecArgs.insert(vecArgs.end(), {"--mz", "500", "--tol", "10ppm"});
      vecArgs.insert(vecArgs.end(), c.vecOptions.begin(), c.vecOptions.end());
      const SRun run = RunTool(vecArgs);
      const std::string strWhat = std::string(pszCommand) + " " + c.vecOptions.front();
      EXPECT_EQ(run.nStatus, 64) << strWhat << ": " << run.strErr;
      EXPECT_EQ(run.strOut, "") << strWhat;
      // rfind with a start position of 0 can only match at the very beginning, so a result of 0
      // means the message starts with "pelidor <command>: ".
      EXPECT_EQ(run.strErr.rfind("pelidor " + std::string(pszCommand) + ": ", 0), 0u) << run.strErr;
      // Exactly one newline in the error output means the refusal is a single line.
      EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 1) << run.strErr;
      EXPECT_NE(run.strErr.find(c.pszSaying), std::string::npos) << strWhat << ": " << run.strErr;
    }
    // An analysis that is not there is not a usage error.
    std::vector<std::string> vecMissing = {pszCommand, dir / "missing.d"};
    if (std::string(pszCommand) == "xic") vecMissing.insert(vecMissing.end(), {"--mz", "500", "--tol", "10ppm"});
    const SRun missing = RunTool(vecMissing);
    // Status 2 rather than 64 separates an analysis that cannot be opened from a usage error.
    EXPECT_EQ(missing.nStatus, 2) << missing.strErr;
    // Help names the selection options.
    const SRun help = RunTool({pszCommand, "--help"});
    EXPECT_EQ(help.nStatus, 0);
    for (const char* pszOption : {"--ms-level", "--scans", "--rt", "--precursor-mz", "--format", "--threads"})
      EXPECT_NE(help.strOut.find(pszOption), std::string::npos) << pszCommand << " " << pszOption;
  }
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
