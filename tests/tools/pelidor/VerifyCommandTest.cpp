/*
 * Writes an uncompressed analysis of four spectra, flips one byte in a chosen part of its file,
 * and checks the verify command's report. Damage must be named, the analysis must still open, and
 * the exit status must be 1; an undamaged file must be reported as clean with status 0. The same
 * damaged files, and every fixture directory, are also checked with CAnalysisVerification stepped
 * a few blocks at a time, which must reach the same report as VerifyAnalysis in one pass. Analyses
 * that cannot be opened at all must exit 2.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/Directory.h"
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "inspect/AnalysisVerification.h"
#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

// Which part of analysis.zel WriteDamaged corrupts; None leaves the file as written.
enum class EDamage { None, BlockPayload, Directory, FileChecksum };

// A written analysis with one part of its file damaged, and where that part lies.
class VerifyCommandTest : public ::testing::TestWithParam<std::pair<EDamage, std::string>> {
protected:
  void WriteDamaged(EDamage eDamage) {
    ZELWRITER::SAnalysisSettings settings;
    settings.content.nPointsPerProfile = 20;
    settings.bCompress = false;  // a flipped byte then fails the checksum and nothing else
    WriteAnalysis(m_strPath, settings, 4);
    const std::string strFile = m_strPath + "/analysis.zel";
    uint64_t nOffset = 0;
    {
      // Offsets come from the file's own layout; the reader lives in this scope so that it is
      // destroyed before the file is reopened for writing.
      const Tamrel::CTamrel tamrel(strFile, true);
      const auto& session = tamrel.GetSession(0);
      switch (eDamage) {
        // No damage: return before any byte is touched.
        case EDamage::None: return;
        case EDamage::BlockPayload:
          // A few bytes past the header of the last block in the directory, so inside that block's
          // payload.
          nOffset = session.GetDirectory().GetEntries().back().m_nPosition + Tamrel::BLOCK_HEADER_SIZE + 2;
          break;
        case EDamage::Directory:
          // Past the header of the directory block, so inside the directory's own data.
          nOffset = session.GetDirectory().GetPosition() + Tamrel::BLOCK_HEADER_SIZE + 30;
          break;
        // The last byte of the file; the expected report for this case names the file checksum.
        case EDamage::FileChecksum: nOffset = tamrel.GetFileSize() - 1; break;
      }
    }
    std::fstream file(strFile, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(static_cast<std::streamoff>(nOffset));
    const char c = static_cast<char>(file.get());
    file.seekp(static_cast<std::streamoff>(nOffset));
    // XOR with a non-zero constant always changes the byte, so the damage is never a no-op.
    file.put(static_cast<char>(c ^ 0x5A));
  }

  ZENIT::TEST::CTempDir m_dir;
  std::string m_strPath = m_dir / "run.d";
};

TEST_P(VerifyCommandTest, ListsTheDamageAndStillReadsTheAnalysis) {
  WriteDamaged(GetParam().first);
  const SRun run = RunTool({"verify", m_strPath});
  // Damage is reported on standard output; standard error stays empty even when the status is 1.
  EXPECT_EQ(run.strErr, "");
  if (GetParam().first == EDamage::None) {
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.strOut.find("Damaged:"), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("Result:   clean\n"), std::string::npos) << run.strOut;
    return;
  }
  EXPECT_EQ(run.nStatus, 1);
  EXPECT_NE(run.strOut.find("Damaged:  " + GetParam().second), std::string::npos) << run.strOut;
  // Damage in one place must not stop the analysis from opening with all four spectra.
  EXPECT_NE(run.strOut.find("Analysis: opens, 4 spectra\n"), std::string::npos) << run.strOut;
  EXPECT_NE(run.strOut.find("Result:   damaged but readable\n"), std::string::npos) << run.strOut;
}

// A check taken a few blocks at a time (as the browser's worker takes it) finds what one pass
// finds, whatever the step and wherever a step ends: inside a session's checksum, between its
// blocks, at a session's end.
void ExpectSameInSteps(const std::string& strPath) {
  // The reference: one pass over the whole file.
  const SVerification whole = VerifyAnalysis(strPath);
  // Steps of 1, 2 and 7 blocks end at different places in the file, covering the step boundaries
  // the comment above lists.
  for (size_t nStep : {size_t{1}, size_t{2}, size_t{7}}) {
    CAnalysisVerification stepped(strPath);
    size_t nSteps = 1;
    while (!stepped.Step(nStep)) ++nSteps;
    const SVerification& got = stepped.Result();
    EXPECT_EQ(got.report.vecDamage, whole.report.vecDamage) << strPath << " in steps of " << nStep;
    EXPECT_EQ(got.report.nBlocks, whole.report.nBlocks);
    EXPECT_EQ(got.report.nSessions, whole.report.nSessions);
    EXPECT_EQ(got.report.strOpenError, whole.report.strOpenError);
    EXPECT_EQ(got.eVerdict, whole.eVerdict);
    EXPECT_EQ(got.nSpectra, whole.nSpectra);
    // Every block is read a step at a time, not the rest in the last step.
    if (whole.report.bOpened) {
      // If each call reads at most nStep blocks, n blocks need at least n / nStep calls; for
      // example, 9 blocks in steps of 2 need at least 4.
      EXPECT_GE(nSteps, whole.report.nBlocks / nStep) << strPath;
    }
  }
}

TEST_P(VerifyCommandTest, InStepsFindsWhatOnePassFinds) {
  WriteDamaged(GetParam().first);
  ExpectSameInSteps(m_strPath);
}

TEST(VerifyInStepsTest, GoldenAndHostileAnalysesAsInOnePass) {
  // PELIDOR_FIXTURES_DIR is a string macro; literal concatenation appends the path of the hostile
  // directory beside it.
  for (const char* pszDir : {PELIDOR_FIXTURES_DIR, PELIDOR_FIXTURES_DIR "/../hostile"}) {
    for (const auto& entry : std::filesystem::directory_iterator(pszDir)) {
      // Each subdirectory is taken as one analysis; plain files are skipped.
      if (entry.is_directory()) ExpectSameInSteps(entry.path().string());
    }
  }
}

// The second member of each pair is the text expected after "Damaged:  " in the report.
INSTANTIATE_TEST_SUITE_P(
    Damage, VerifyCommandTest,
    ::testing::Values(std::make_pair(EDamage::None, std::string()),
                      std::make_pair(EDamage::BlockPayload, std::string("session 1 at byte 18, block ")),
                      std::make_pair(EDamage::Directory,
                                     std::string("session 1 at byte 18: its directory cannot be read")),
                      std::make_pair(EDamage::FileChecksum,
                                     std::string("file checksum: does not match the sessions"))));

TEST(VerifyOpenTest, AnalysisThatCannotBeOpenedIsStatus2) {
  ZENIT::TEST::CTempDir dir;
  // An analysis.zel of 64 repeated bytes that does not open, next to a directory that does not
  // exist at all.
  dir.WriteFile("header.d/analysis.zel", std::string(64, '\x33'));
  const std::string strMissing = dir / "missing.d";
  const std::string strHeader = dir / "header.d";
  for (const std::string& strPath : {strMissing, strHeader}) {
    const SRun run = RunTool({"verify", strPath});
    EXPECT_EQ(run.nStatus, 2);
    EXPECT_EQ(run.strOut, "");
    // Both refusals start by naming the path, followed by a reason given for analysis.zel.
    EXPECT_EQ(run.strErr.rfind("pelidor verify: cannot open " + strPath, 0), 0u) << run.strErr;
    EXPECT_NE(run.strErr.find("analysis.zel: "), std::string::npos) << run.strErr;
  }
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
