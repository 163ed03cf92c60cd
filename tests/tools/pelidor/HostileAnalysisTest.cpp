// Small analyses that ask a reader for far more memory and time than their size suggests: a
// line payload stored as deflated zeros that inflate to 256 MiB, and fifty spectra naming one
// profile that claims 2^24 points with no data words. Every command gives a clear error or a
// bounded answer for them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/JsonValue.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::PELIDOR::TEST {
namespace {

const std::string HOSTILE_DIR = std::string(PELIDOR_SOURCE_DIR) + "/tests/data/hostile";
const std::string DEFLATE_BOMB = HOSTILE_DIR + "/deflate-bomb.d";
const std::string PROFILE_AMPLIFICATION = HOSTILE_DIR + "/profile-amplification.d";

// Far beyond what the commands write for these analyses, far below what the files claim.
constexpr uintmax_t OUTPUT_BOUND = 1u << 20;

struct SCase {
  const char* szName;
  std::string strAnalysis;
  std::vector<std::string> vecArgs;  // the command, then its arguments after the analysis
  int nStatus;
  std::vector<std::string> vecOut;  // each found in the standard output
  std::vector<std::string> vecErr;  // each found in the error output
};

class HostileAnalysisTest : public ::testing::TestWithParam<SCase> {
protected:
  ZENIT::TEST::CTempDir m_dir;
};

TEST_P(HostileAnalysisTest, EveryCommandGivesAClearErrorOrABoundedAnswer) {
  const SCase& c = GetParam();
  std::vector<std::string> vecArgs = c.vecArgs;
  vecArgs.insert(vecArgs.begin() + 1, c.strAnalysis);
  // A name of no format: the case's options choose it (mzML unless they say MGF).
  const std::string strOutput = m_dir / "out";
  if (vecArgs.front() == "convert") vecArgs.insert(vecArgs.begin() + 1, {"-o", strOutput, "--format", "mzml"});
  const SRun run = RunTool(vecArgs);
  EXPECT_EQ(run.nStatus, c.nStatus) << run.strOut << run.strErr;
  EXPECT_LT(run.strOut.size(), OUTPUT_BOUND);
  for (const std::string& strExpected : c.vecOut)
    EXPECT_NE(run.strOut.find(strExpected), std::string::npos) << strExpected << "\n" << run.strOut;
  for (const std::string& strExpected : c.vecErr)
    EXPECT_NE(run.strErr.find(strExpected), std::string::npos) << strExpected << "\n" << run.strErr;
  std::error_code ec;
  if (std::filesystem::exists(strOutput, ec)) {
    EXPECT_LT(std::filesystem::file_size(strOutput, ec), OUTPUT_BOUND);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileAnalysisTest,
    ::testing::Values(
        // The stored stream is sound and its checksum holds; what it inflates to is not.
        SCase{"BombVerify", DEFLATE_BOMB, {"verify"}, 1,
              {"Checked:  2 sessions, 23 blocks\n",
               ": its compressed contents inflate to more than the 33554432 bytes a block may hold\n",
               "Analysis: opens, 6 spectra\n", "Result:   damaged but readable\n"}, {}},
        SCase{"BombInfo", DEFLATE_BOMB, {"info"}, 0, {"Spectra:        6\n"}, {}},
        SCase{"BombDump", DEFLATE_BOMB, {"dump"}, 0, {"\"spectrum_count\": 6", "\"line\": null"}, {}},
        SCase{"BombConvert", DEFLATE_BOMB, {"convert"}, 0, {": 6 spectra"}, {}},
        SCase{"BombConvertMgf", DEFLATE_BOMB, {"convert", "--format", "mgf"}, 0, {}, {}},
        // The container is sound; the profile it names is not.
        SCase{"AmplificationVerify", PROFILE_AMPLIFICATION, {"verify"}, 0, {"Result:   clean\n"}, {}},
        SCase{"AmplificationInfo", PROFILE_AMPLIFICATION, {"info"}, 0, {}, {}},
        SCase{"AmplificationDump", PROFILE_AMPLIFICATION, {"dump"}, 0, {"\"profile\": null"}, {}},
        SCase{"AmplificationSpectrum", PROFILE_AMPLIFICATION, {"spectrum", "7", "--profile"}, 1, {},
              {"spectrum 7 has no profile data"}},
        SCase{"AmplificationConvert", PROFILE_AMPLIFICATION, {"convert"}, 0, {": 50 spectra"},
              {"50 spectra had none of the data asked for and were written without points"}},
        SCase{"AmplificationConvertProfile", PROFILE_AMPLIFICATION, {"convert", "--profile"}, 0, {},
              {"50 spectra had none of the data asked for and were written without points"}}),
    [](const auto& info) { return std::string(info.param.szName); });

// No profile of the analysis decodes: each is refused, none handed out with 2^24 points.
TEST(HostileAnalysisDump, NoSpectrumOfTheAmplifyingAnalysisHasAProfile) {
  const SRun run = RunTool({"dump", PROFILE_AMPLIFICATION});
  ASSERT_EQ(run.nStatus, 0) << run.strErr;
  const SJsonValue dump = ParseJson(run.strOut);
  const auto& vecSpectra = dump["spectra"].vecElements;
  ASSERT_EQ(vecSpectra.size(), 50u);
  for (const SJsonValue& spectrum : vecSpectra) EXPECT_TRUE(spectrum["profile"].IsNull());
}

}  // namespace
}  // namespace ZENIT::PELIDOR::TEST
