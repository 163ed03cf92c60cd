/*
 * Checks FormatAccessMessage's templates for kinds 0 to 3 and the fields each RIXO exception class
 * stores. The path replaces the placeholder verbatim, even when the path contains the placeholder
 * text. The two corrupt templates append a backslash and analysis.zel. A thrown exception caught
 * as RIXOBaseException still reports the derived object's kind, function, message and path.
 */
#include <gtest/gtest.h>

#include <string>

#include "access/AccessConstants.h"
#include "access/RIXOExceptions.h"

namespace ZENIT::CORVANEACCESS {
namespace {

struct SMessageCase {
  int32_t nKind;
  std::string strPath;
  std::string strMessage;
};

// Each case pairs a kind and a path with the exact message expected.
class AccessMessageTest : public ::testing::TestWithParam<SMessageCase> {};

TEST_P(AccessMessageTest, InsertsThePathUnchangedForEveryPlaceholder) {
  EXPECT_EQ(FormatAccessMessage(GetParam().nKind, GetParam().strPath), GetParam().strMessage);
}

// Worked example: kind 1 with "D:\Data\" keeps the trailing backslash, then adds "\analysis.zel",
// giving two backslashes in a row.
INSTANTIATE_TEST_SUITE_P(
    Templates, AccessMessageTest,
    ::testing::Values(
        SMessageCase{0, "D:\\Data\\Run 7.d", "The analysis D:\\Data\\Run 7.d does not exist."},
        SMessageCase{1, "D:\\Data\\Run 7.d", "The analysis file D:\\Data\\Run 7.d\\analysis.zel is corrupt."},
        SMessageCase{2, "D:\\Data\\Run 7.d",
                     "The analysis file D:\\Data\\Run 7.d\\analysis.zel seems to be corrupt."},
        SMessageCase{3, "D:\\Data\\Run 7.d", "Something unexpected happened."},
        // A trailing separator is kept, so the file name follows a doubled one.
        SMessageCase{1, "D:\\Data\\", "The analysis file D:\\Data\\\\analysis.zel is corrupt."},
        // A placeholder inside the path is text, not a place to insert the path again.
        SMessageCase{0, "C:\\%1\\x", "The analysis C:\\%1\\x does not exist."},
        SMessageCase{2, "%1%1", "The analysis file %1%1\\analysis.zel seems to be corrupt."},
        SMessageCase{0, "", "The analysis  does not exist."}));

// The no-analysis class fixes its kind, and the corrupt class takes its kind as an argument. The
// unexpected class takes only a function text, so its path stays empty and its message is fixed.
TEST(RIXOExceptionTest, EachClassCarriesItsKindFunctionMessageAndPath) {
  const RIXONoAnalysisException noAnalysis("IAccess::IAccess", "/data/a.d");
  EXPECT_EQ(noAnalysis.GetErrorKind(), ERROR_KIND_NO_ANALYSIS);
  EXPECT_EQ(noAnalysis.GetFunction(), "IAccess::IAccess");
  EXPECT_EQ(noAnalysis.GetErrorMessage(), "The analysis /data/a.d does not exist.");
  EXPECT_EQ(noAnalysis.GetAnalysisPath(), "/data/a.d");

  const RIXOAnalysisCorruptException seemsCorrupt(ERROR_KIND_SEEMS_CORRUPT, "GetMethodName", "/data/a.d");
  EXPECT_EQ(seemsCorrupt.GetErrorKind(), ERROR_KIND_SEEMS_CORRUPT);
  EXPECT_EQ(seemsCorrupt.GetErrorMessage(), "The analysis file /data/a.d\\analysis.zel seems to be corrupt.");

  const RIXOUnexpectedException unexpected("GetSampleName");
  EXPECT_EQ(unexpected.GetErrorKind(), ERROR_KIND_UNEXPECTED);
  EXPECT_EQ(unexpected.GetFunction(), "GetSampleName");
  EXPECT_EQ(unexpected.GetErrorMessage(), "Something unexpected happened.");
  EXPECT_EQ(unexpected.GetAnalysisPath(), "");
}

// Catching by reference to the base checks that kind, function, message and path all survive the
// throw.
TEST(RIXOExceptionTest, ThrownCopiesAreCaughtAsTheBaseWithAllFields) {
  try {
    throw RIXOAnalysisCorruptException(ERROR_KIND_CORRUPT, "GetOperatorName", "p");
  } catch (const RIXOBaseException& e) {
    EXPECT_EQ(e.GetErrorKind(), ERROR_KIND_CORRUPT);
    EXPECT_EQ(e.GetFunction(), "GetOperatorName");
    EXPECT_EQ(e.GetErrorMessage(), "The analysis file p\\analysis.zel is corrupt.");
    EXPECT_EQ(e.GetAnalysisPath(), "p");
  }
}

}  // namespace
}  // namespace ZENIT::CORVANEACCESS
