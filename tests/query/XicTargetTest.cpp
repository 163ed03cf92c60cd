/*
 * Checks that ParseTargets reads target lists written as tab- or space-separated columns with a
 * header, or as a JSON list of objects. Any target without its own tolerance takes the default
 * passed in. ReadTargetsFile reads the same from disk. Unreadable lines must raise a CQueryError
 * naming the line number and the bad value. An input with no targets is refused, and so is a
 * missing file, with the file named.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "query/QueryError.h"
#include "query/XicTarget.h"
#include "tests/platform/TempDir.h"

namespace ZENIT::QUERY {
namespace {

// The tolerance for targets that give none; passing nullopt instead makes a missing tolerance an
// error.
const STolerance DEFAULT_TOLERANCE{5, EToleranceUnit::Ppm};

// The targets both files below describe.
void ExpectTheThreeTargets(const std::vector<SXicTarget>& vecTargets, const std::string& strWhat) {
  ASSERT_EQ(vecTargets.size(), 3u) << strWhat;
  EXPECT_EQ(vecTargets[0].dMz, 445.12) << strWhat;
  EXPECT_EQ(vecTargets[0].tolerance.dValue, 10) << strWhat;
  EXPECT_EQ(vecTargets[0].tolerance.eUnit, EToleranceUnit::Ppm) << strWhat;
  EXPECT_FALSE(vecTargets[0].optRetentionTime) << strWhat;
  // With no name given, the display name is the m/z as written.
  EXPECT_EQ(vecTargets[0].DisplayName(), "445.12") << strWhat;

  EXPECT_EQ(vecTargets[1].dMz, 524.2648) << strWhat;
  EXPECT_EQ(vecTargets[1].tolerance.eUnit, EToleranceUnit::Da) << strWhat;
  EXPECT_EQ(vecTargets[1].tolerance.dValue, 0.02) << strWhat;
  ASSERT_TRUE(vecTargets[1].optRetentionTime) << strWhat;
  // The TSV's 10min and 20min and the JSON's 600 and "20min" all come out as 600 to 1200 seconds.
  EXPECT_EQ(vecTargets[1].optRetentionTime->dStart, 600) << strWhat;
  EXPECT_EQ(vecTargets[1].optRetentionTime->dEnd, 1200) << strWhat;
  EXPECT_EQ(vecTargets[1].DisplayName(), "MRFA peptide") << strWhat;
  EXPECT_EQ(vecTargets[1].optMsLevel, 2) << strWhat;

  // No tolerance of its own: the default.
  EXPECT_EQ(vecTargets[2].tolerance.dValue, 5) << strWhat;
  // A start of 30 with no end gives an open range. The TSV line stops after its third field, and
  // the JSON sets rt_end to null.
  EXPECT_EQ(vecTargets[2].optRetentionTime->dStart, 30) << strWhat;
  EXPECT_TRUE(std::isinf(vecTargets[2].optRetentionTime->dEnd)) << strWhat;
}

TEST(XicTarget, ReadsTsvAndJsonTargetsFiles) {
  // Holds a '#' comment line, a blank line, trailing empty fields and a CRLF line end, none of
  // which may disturb the three targets.
  const std::string strTsv =
      "# caffeine and friends\n"
      "mz\ttol\trt_start\trt_end\tname\tms_level\n"
      "445.12\t10ppm\t\t\t\t\n"
      "\n"
      "524.2648\t0.02Da\t10min\t20min\tMRFA peptide\t2\r\n"
      "195.0877\t\t30\n";
  ExpectTheThreeTargets(ParseTargets(strTsv, DEFAULT_TOLERANCE), "tsv");

  // Times may be numbers in seconds or strings with a unit, and null counts as absent.
  const std::string strJson = R"([
    {"mz": 445.12, "tol": "10ppm"},
    {"mz": 524.2648, "tol": "0.02da", "rt_start": 600, "rt_end": "20min",
     "name": "MRFA peptide", "ms_level": 2},
    {"mz": 195.0877, "rt_start": 30, "rt_end": null}
  ])";
  ExpectTheThreeTargets(ParseTargets(strJson, DEFAULT_TOLERANCE), "json");

  // Typed by hand with spaces, columns in another order; an editor's byte order mark.
  const std::vector<SXicTarget> vecSpaced = ParseTargets("\xEF\xBB\xBFtol  mz\n10ppm 445.12\n", std::nullopt);
  ASSERT_EQ(vecSpaced.size(), 1u);
  EXPECT_EQ(vecSpaced[0].dMz, 445.12);

  ZENIT::TEST::CTempDir dir;
  // WriteFile returns the written path, so the file is read back from disk with the same
  // expectations.
  ExpectTheThreeTargets(ReadTargetsFile(dir.WriteFile("targets.json", strJson), DEFAULT_TOLERANCE), "json file");
}

TEST(XicTarget, RefusesAFileLineThatCannotBeReadNamingItsLineAndValue) {
  struct SCase {
    const char* pszWhat;
    std::string strText;
    const char* pszLine;    // "line N" the message must hold
    const char* pszSaying;  // and this
  } arrCases[] = {
      {"tsv: bad m/z", "mz\ttol\n445.12\t10ppm\nabc\t10ppm\n", "line 3", "'abc'"},
      {"tsv: zero m/z", "mz\n0\n", "line 2", "'0'"},
      {"tsv: bad tolerance", "mz\ttol\n\n445.12\t10xx\n", "line 3", "'10xx'"},
      {"tsv: zero tolerance", "mz\ttol\n445.12\t0ppm\n", "line 2", "above zero"},
      {"tsv: reversed window", "mz\trt_start\trt_end\n445.12\t20\t10\n", "line 2", "reversed"},
      {"tsv: empty window", "mz\trt_start\trt_end\n445.12\t10\t10\n", "line 2", "empty"},
      {"tsv: bad time", "mz\trt_start\n445.12\tsoon\n", "line 2", "'soon'"},
      {"tsv: bad level", "mz\tms_level\n445.12\t0\n", "line 2", "'0'"},
      {"tsv: too many columns", "mz\ttol\n445.12\t10ppm\textra\n", "line 2", "3 columns"},
      {"tsv: unknown column", "mz\tcharge\n445.12\t2\n", "line 1", "'charge'"},
      {"tsv: no mz column", "tol\tname\n10ppm\tx\n", "line 1", "no mz"},
      {"tsv: no tolerance anywhere", "mz\n445.12\n", "line 2", "no tol"},
      {"tsv: no mz on a line", "mz\ttol\n\t10ppm\n", "line 2", "no mz"},
      {"json: bad m/z", "[\n{\"mz\": 445.12, \"tol\": \"10ppm\"},\n{\"mz\": \"x\", \"tol\": \"10ppm\"}]", "line 3", "'x'"},
      {"json: unknown key", "[\n\n  {\"mass\": 445.12}]", "line 3", "'mass'"},
      {"json: missing comma", "[{\"mz\": 1, \"tol\": \"1da\"}\n{\"mz\": 2}]", "line 2", "expected ','"},
      {"json: unterminated text", "[{\"mz\": 1, \"tol\": \"1da}]", "line 1", "closing quote"},
      {"json: not a list of objects", "[1, 2]", "line 1", "target object"},
      {"json: cut short", "[{\"mz\": 1, \"tol\": \"1da\"},\n", "line 2", "target object"},
      {"json: text after the list", "[{\"mz\": 1, \"tol\": \"1da\"}] x", "line 1", "after the list"},
      {"json: a value that is an object", "[{\"mz\": {}}]", "line 1", "not a number"},
  };
  for (const SCase& c : arrCases) {
    try {
      // Without a default tolerance only where the case is about it.
      const bool bAboutTolerance = std::string(c.pszSaying) == "no tol";
      // Every other case gets the default, so a missing tolerance cannot be what makes it fail.
      ParseTargets(c.strText, bAboutTolerance ? std::nullopt : std::optional<STolerance>(DEFAULT_TOLERANCE));
      ADD_FAILURE() << "accepted: " << c.pszWhat;
    } catch (const CQueryError& e) {
      const std::string strMessage = e.what();
      EXPECT_NE(strMessage.find(c.pszLine), std::string::npos) << c.pszWhat << ": " << strMessage;
      EXPECT_NE(strMessage.find(c.pszSaying), std::string::npos) << c.pszWhat << ": " << strMessage;
    }
  }
}

TEST(XicTarget, RefusesAFileWithoutTargetsAndOneThatCannotBeRead) {
  // Empty text, a header only, comments only and an empty JSON list with or without spaces all
  // count as having no target.
  for (const char* pszText : {"", "mz\ttol\n", "# nothing\n", "[]", " [ ] "}) {
    try {
      ParseTargets(pszText, DEFAULT_TOLERANCE);
      ADD_FAILURE() << "accepted '" << pszText << "'";
    } catch (const CQueryError& e) {
      EXPECT_NE(std::string(e.what()).find("no target"), std::string::npos) << e.what();
    }
  }
  ZENIT::TEST::CTempDir dir;
  try {
    ReadTargetsFile(dir / "missing.tsv", DEFAULT_TOLERANCE);
    ADD_FAILURE() << "read a missing file";
  } catch (const CQueryError& e) {
    // The message must name the file that could not be read.
    EXPECT_NE(std::string(e.what()).find("missing.tsv"), std::string::npos) << e.what();
  }
  try {
    // A negative m/z inside a file is reported with both the file name and the line.
    ReadTargetsFile(dir.WriteFile("bad.tsv", "mz\n-1\n"), DEFAULT_TOLERANCE);
    ADD_FAILURE() << "read a bad file";
  } catch (const CQueryError& e) {
    const std::string strMessage = e.what();
    EXPECT_NE(strMessage.find("bad.tsv"), std::string::npos) << strMessage;
    EXPECT_NE(strMessage.find("line 2"), std::string::npos) << strMessage;
  }
}

}  // namespace
}  // namespace ZENIT::QUERY
