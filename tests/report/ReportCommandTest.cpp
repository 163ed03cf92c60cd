// pelidor report through the tool: where pages go, and its errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform/TempDir.h"
#include "tests/tools/pelidor/JsonValue.h"
#include "tests/tools/pelidor/PelidorRun.h"

namespace ZENIT::REPORT {
namespace {

using PELIDOR::TEST::RunTool;
using PELIDOR::TEST::SRun;

std::string Fixture(const char* pszName) { return std::string(PELIDOR_FIXTURES_DIR) + "/" + pszName; }

std::string ReadFile(const std::string& strPath) {
  std::ifstream file(strPath, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(file), {});
}

size_t Count(const std::string& strText, const std::string& strPart) {
  size_t n = 0;
  // The search resumes one past each hit, so overlapping occurrences count: "aaa" holds "aa"
  // twice.
  for (size_t at = strText.find(strPart); at != std::string::npos; at = strText.find(strPart, at + 1)) ++n;
  return n;
}

TEST(ReportCommand, OnePageShowsEveryAnalysisGiven) {
  const TEST::CTempDir dir;
  const std::string strPage = dir / "two.html";
  // Two analyses with a single file as output: both go onto that one page, and --profiles fills
  // its profiles field.
  const SRun run = RunTool({"report", Fixture("modern.d"), Fixture("legacy"), "-o", strPage, "--profiles"});
  ASSERT_EQ(run.nStatus, 0) << run.strErr;
  // On success the tool prints only the written page's path.
  EXPECT_EQ(run.strOut, strPage + "\n");
  const std::string strHtml = ReadFile(strPage);
  // Each embedded analysis has exactly one "header" key.
  EXPECT_EQ(Count(strHtml, "\"header\":"), 2u);
  EXPECT_NE(strHtml.find("\"operator\":\"Dr. Smith\""), std::string::npos);
  EXPECT_NE(strHtml.find("\"integrity\":\"clean"), std::string::npos);
  EXPECT_EQ(strHtml.find("\"profiles\":null"), std::string::npos);
}

TEST(ReportCommand, AFolderGetsOnePagePerAnalysisNamedAfterItsDirectory) {
  const TEST::CTempDir dir;
  // The trailing slash makes -o a folder, and each page takes its analysis directory's name
  // without ".d".
  const std::string strFolder = dir / "pages" + "/";
  const SRun run = RunTool({"report", Fixture("modern.d"), Fixture("legacy"), "-o", strFolder});
  ASSERT_EQ(run.nStatus, 0) << run.strErr;
  EXPECT_TRUE(std::filesystem::exists(strFolder + "modern.html"));
  EXPECT_TRUE(std::filesystem::exists(strFolder + "legacy.html"));
  EXPECT_EQ(Count(ReadFile(strFolder + "legacy.html"), "\"header\":"), 1u);
}

TEST(ReportCommand, Errors) {
  const TEST::CTempDir dir;
  // Usage errors exit 64 and an analysis that cannot be opened exits 2; stderr need only contain
  // the given text.
  struct SCase {
    std::vector<std::string> vecArgs;
    int nStatus;
    const char* pszError;
  } cases[] = {
      {{"report", Fixture("modern.d")}, 64, "missing -o OUTPUT"},
      {{"report", "-o", dir / "x.html"}, 64, "missing analysis directory"},
      {{"report", Fixture("modern.d"), "-o"}, 64, "-o needs a value"},
      {{"report", Fixture("modern.d"), "--colour", "-o", dir / "x.html"}, 64, "unknown option --colour"},
      {{"report", Fixture("modern.d"), Fixture("modern.d"), "-o", dir / "pages/"}, 64, "would both be written to modern.html"},
      {{"report", Fixture("missing.d"), "-o", dir / "missing.html"}, 2, "pelidor report: "},
  };
  for (const SCase& c : cases) {
    // Labels each case by its last argument.
    SCOPED_TRACE(c.vecArgs.back());
    const SRun run = RunTool(c.vecArgs);
    EXPECT_EQ(run.nStatus, c.nStatus);
    EXPECT_NE(run.strErr.find(c.pszError), std::string::npos) << run.strErr;
  }
  // The failed open must leave no page behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.html")) << "no page for an analysis that cannot be opened";
}

TEST(ReportCommand, TheHeaderSaysWhatVerifyFindsOfTheContainer) {
  const TEST::CTempDir dir;
  const std::string strAnalysis = dir / "run.d";
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 20;
  settings.bCompress = false;  // a flipped byte then fails the checksum and nothing else
  PELIDOR::TEST::WriteAnalysis(strAnalysis, settings, 4);
  const std::string strFile = strAnalysis + "/analysis.zel";
  {
    const auto nOffset = static_cast<std::streamoff>(std::filesystem::file_size(strFile) - 1);  // the file checksum
    std::fstream file(strFile, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(nOffset);
    const char c = static_cast<char>(file.get());
    file.seekp(nOffset);
    // XOR with a nonzero mask always changes the byte, so the stored checksum no longer matches.
    file.put(static_cast<char>(c ^ 0x5A));
  }
  const SRun verify = RunTool({"verify", strAnalysis});
  // verify exits 1 here and names the damage on a "Damaged:" line.
  ASSERT_EQ(verify.nStatus, 1) << verify.strOut;
  const size_t nDamage = verify.strOut.find("Damaged:  ");
  ASSERT_NE(nDamage, std::string::npos);
  // 10 is the length of "Damaged:  " with its two spaces; the taken text runs to the end of that
  // line.
  const std::string strDamage = verify.strOut.substr(nDamage + 10, verify.strOut.find('\n', nDamage) - nDamage - 10);

  const SRun run = RunTool({"report", strAnalysis, "-o", dir / "run.html"});
  ASSERT_EQ(run.nStatus, 0) << run.strErr;
  const PELIDOR::TEST::SJsonValue header = [&] {
    const std::string strHtml = ReadFile(dir / "run.html");
    // The JSON lies between the '>' closing the report-data tag and the next "</script>".
    const size_t nStart = strHtml.find('>', strHtml.find("id=\"report-data\"")) + 1;
    return PELIDOR::TEST::ParseJson(strHtml.substr(nStart, strHtml.find("</script>", nStart) - nStart))["analyses"][0]["header"];
  }();
  EXPECT_FALSE(header["intact"].bValue);
  EXPECT_NE(header["integrity"].strValue.find("damaged but readable"), std::string::npos);
  // The page's integrity text carries verify's damage description word for word.
  EXPECT_NE(header["integrity"].strValue.find(strDamage), std::string::npos) << header["integrity"].strValue;
}

}  // namespace
}  // namespace ZENIT::REPORT
