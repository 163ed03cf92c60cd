/*
 * Runs the info command on a freshly written analysis and on a fixture whose method cannot be
 * read, looking for the expected lines in its output.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

// The nine spectra split evenly into three MS levels. The retention time and container lines are
// checked only by their start, because what follows is not fixed by this test.
TEST(InfoCommandTest, ShowsFieldsSpectraLevelsAndIntegrity) {
  ZENIT::TEST::CTempDir dir;
  const std::string strPath = dir / "run.d";
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 20;
  WriteAnalysis(strPath, settings, 9);
  const SRun run = RunTool({"info", strPath});
  EXPECT_EQ(run.nStatus, 0);
  EXPECT_EQ(run.strErr, "");
  for (const char* pszLine : {"Analysis:       run.d\n", "Operator:       Dr. Smith\n", "Sample:         BSA 100 fmol\n",
                              "Method:         Tryptic digest MSn\n", "Acquired:       2024-03-15 09:30:00\n",
                              "Spectra:        9\n", "Retention time: 30.00 s to ",
                              "MS levels:      MS1 (3), MS2 (3), MS3 (3)\n", "Container:      intact (1 session, "})
    EXPECT_NE(run.strOut.find(pszLine), std::string::npos) << pszLine << "\n" << run.strOut;
}

// The method read fails, yet the command exits 0: that line carries the access layer's message,
// and the acquisition line is still printed.
TEST(InfoCommandTest, FieldThatCannotBeReadSaysWhy) {
  const std::string strPath = std::string(PELIDOR_FIXTURES_DIR) + "/nomethod.d";
  const SRun run = RunTool({"info", strPath});
  EXPECT_EQ(run.nStatus, 0);
  EXPECT_NE(run.strOut.find("Method:         (not available: The analysis file " + strPath +
                            "\\analysis.zel seems to be corrupt.)\n"),
            std::string::npos)
      << run.strOut;
  EXPECT_NE(run.strOut.find("Acquired:       2004-03-15 08:20:30\n"), std::string::npos) << run.strOut;
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
