/*
 * Tests for the reporting functions. ReportException logs a timestamped, prefixed line when its
 * severity reaches the report threshold, and stores warnings and errors as the current return
 * code. ReportText only logs. SetLogHandler, SetErrorHandler and SetReportThreshold swap the
 * receivers and the threshold. The last tests expect each thread to see only its own result, and
 * expect handlers to be replaceable while another thread reports.
 */
#include "VUDA/VUDAGeneric/Report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "VUDA/VUDAGeneric/RetCode.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "LogCapture.h"
#include "platform/Clock.h"

namespace ZENIT::VUDA {
namespace {

using TEST::CLogCapture;

// Resets the current return code before and after every test, so a result stored by one test
// cannot satisfy a later test's checks.
class ReportTest : public testing::Test {
protected:
  void SetUp() override { ResetCurrentRetCode(); }
  void TearDown() override { ResetCurrentRetCode(); }
};

CVUDANotFoundException NotFound(int32_t nCode, const std::string& strMessage = "CTest::Op") {
  return CVUDANotFoundException(strMessage, "VUDA\\Test", 7, nCode);
}

struct SSeverityCase {
  int32_t nSeverity;
  // The text expected between the timestamp and the message in the logged line.
  const char* pszPrefix;
  bool bStored;  // lands in the current return code
};

class ReportSeverity : public ReportTest, public testing::WithParamInterface<SSeverityCase> {};

TEST_P(ReportSeverity, LogLineIsLocalTimePrefixTextAndNewline) {
  const SSeverityCase& c = GetParam();
  // A threshold of SEVERITY_MESSAGE logs all three severities, so every case yields exactly one
  // line.
  CLogCapture capture(SEVERITY_MESSAGE);
  // The day is taken before and after the report, so a run that crosses midnight still matches one
  // of the two.
  const std::string strDayBefore = PLATFORM::FormatCalendarTime(PLATFORM::ToLocalTime(PLATFORM::GetUnixTime()), "%Y-%m-%d");
  ReportException(NotFound(17, "CZelAnalysis::GetOperatorName"), c.nSeverity);
  const std::string strDayAfter = PLATFORM::FormatCalendarTime(PLATFORM::ToLocalTime(PLATFORM::GetUnixTime()), "%Y-%m-%d");

  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].second, c.nSeverity);
  const std::string& strLine = lines[0].first;
  // The expected shape is four-digit year, two-digit month and day, a space, a two-digit hour,
  // minute and second, then the prefix, the message and a closing newline.
  EXPECT_TRUE(std::regex_match(strLine, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})" + std::string(c.pszPrefix) +
                                                   "CZelAnalysis::GetOperatorName\n")))
      << strLine;
  const std::string strDay = strLine.substr(0, 10);
  EXPECT_TRUE(strDay == strDayBefore || strDay == strDayAfter) << strLine;
  // A message is only logged; warnings and errors are also stored as the result.
  EXPECT_EQ(GetCurrentRetCode().HasError(), c.bStored);
}

INSTANTIATE_TEST_SUITE_P(Severities, ReportSeverity,
                         testing::Values(SSeverityCase{SEVERITY_MESSAGE, " VUDA message: ", false},
                                         SSeverityCase{SEVERITY_WARNING, " VUDA warning: ", true},
                                         SSeverityCase{SEVERITY_ERROR, " VUDA error: ", true}));

TEST_F(ReportTest, DefaultThresholdLogsOnlyErrorsButWarningsStillArriveInTheReturnCode) {
  // The default threshold lets no warning or message through to the log, yet the warning is still
  // stored.
  CLogCapture capture;
  ReportException(NotFound(36), SEVERITY_WARNING);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(GetCurrentRetCode().GetErrorCode(), 36);

  ReportException(NotFound(1), SEVERITY_MESSAGE);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(GetCurrentRetCode().GetErrorCode(), 36) << "a message never replaces the result";

  ReportException(NotFound(2), SEVERITY_ERROR);
  EXPECT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(GetCurrentRetCode().GetErrorCode(), 2);
}

TEST_F(ReportTest, SeveritiesOutsideTheThreeAreIgnored) {
  // A threshold of 0 would log anything that reached the log handler. The test expects 0, 4 and -1
  // to produce neither a log line nor a result.
  CLogCapture capture(0);
  for (int32_t nSeverity : {0, 4, -1}) ReportException(NotFound(5), nSeverity);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_TRUE(GetCurrentRetCode().IsSuccess());
}

TEST_F(ReportTest, DefaultLogHandlerWritesNothing) {
  // gtest's internal capture shows whether the default handler prints anything. The threshold is
  // lowered so that anything would be logged, and SetReportThreshold returns the old value, which
  // is restored afterwards.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int32_t nPrevious = SetReportThreshold(SEVERITY_MESSAGE);
  ReportException(NotFound(3), SEVERITY_ERROR);
  ReportText("text", SEVERITY_ERROR);
  SetReportThreshold(nPrevious);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(GetCurrentRetCode().HasError());
}

TEST_F(ReportTest, TheExceptionReportedLastIsTheResult) {
  ReportException(NotFound(17), SEVERITY_ERROR);
  // A second error replaces the first: the result becomes the later exception's code 33 and its
  // class.
  ReportException(CVUDAInvalidIndex("CTest::Second", "VUDA\\Test", 9, 33), SEVERITY_ERROR);
  const CRetCode retCode = GetCurrentRetCode();
  EXPECT_EQ(retCode.GetErrorCode(), 33);
  EXPECT_NE(dynamic_cast<const CVUDAInvalidIndex*>(retCode.GetException().get()), nullptr);

  ResetCurrentRetCode();
  EXPECT_TRUE(GetCurrentRetCode().IsSuccess());
  // CRetCode holds the exception through a shared pointer, so the copy taken before the reset
  // still answers code 33.
  EXPECT_EQ(retCode.GetErrorCode(), 33) << "a returned copy keeps its exception after the reset";
}

TEST_F(ReportTest, ReportedThroughTheBaseTheStoredCopyKeepsItsClassAndFields) {
  // The exception is reported through a base reference. The stored object must be a separate copy
  // of the most derived class, which fails if ReportException copies only the base part.
  const CVUDAFileException original("D:\\Data\\Run", SOURCE_UNIT_STD_FILE_HELPER, 42, VUDAERR_FILE_SEARCH);
  const CVUDABaseException& asBase = original;
  ReportException(asBase, SEVERITY_ERROR);
  const auto* pStored = dynamic_cast<const CVUDAFileException*>(GetCurrentRetCode().GetException().get());
  ASSERT_NE(pStored, nullptr);
  EXPECT_NE(static_cast<const void*>(pStored), static_cast<const void*>(&original));
  EXPECT_EQ(pStored->GetPath(), "D:\\Data\\Run");
  EXPECT_EQ(pStored->GetSourceFile(), SOURCE_UNIT_STD_FILE_HELPER);
  EXPECT_EQ(pStored->GetLine(), 42);
  EXPECT_EQ(pStored->GetErrorCode(), VUDAERR_FILE_SEARCH);
}

TEST_F(ReportTest, AForeignExceptionKeepsItsTextButHasNoVudaCode) {
  // A non-VUDA exception is stored too. It has no VUDA exception, its code is
  // VUDAERR_NO_VUDA_CODE, and its text is what() unchanged.
  ReportException(std::runtime_error("Tamrel: session 3 damaged"), SEVERITY_ERROR);
  const CRetCode& retCode = GetCurrentRetCode();
  ASSERT_TRUE(retCode.HasError());
  EXPECT_EQ(retCode.GetVudaException(), nullptr);
  EXPECT_EQ(retCode.GetErrorCode(), VUDAERR_NO_VUDA_CODE);
  EXPECT_EQ(retCode.GetErrorText(), "Tamrel: session 3 damaged");
}

TEST_F(ReportTest, ASharedHandleIsStoredAsItIs) {
  const auto spException = std::make_shared<const CVUDAZrlException>("CTest::Op", "VUDA\\Test", 1, 6);
  ReportException(std::shared_ptr<const std::exception>(spException), SEVERITY_WARNING);
  // A shared pointer is stored as given; the pointer is the same, with no copy made.
  EXPECT_EQ(GetCurrentRetCode().GetException().get(), spException.get());
  ReportException(std::shared_ptr<const std::exception>(), SEVERITY_ERROR);
  EXPECT_EQ(GetCurrentRetCode().GetException().get(), spException.get()) << "an empty handle reports nothing";
}

TEST_F(ReportTest, ReportTextPassesTheTextUnchangedFromTheThresholdOn) {
  // With a threshold of warning, the message is dropped and the other two texts arrive unchanged,
  // with no timestamp or prefix as ReportException adds.
  CLogCapture capture(SEVERITY_WARNING);
  ReportText("below", SEVERITY_MESSAGE);
  ReportText("CZelAnalysis::CZelAnalysis bad magic", SEVERITY_WARNING);
  ReportText("error", SEVERITY_ERROR);
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, "CZelAnalysis::CZelAnalysis bad magic");
  EXPECT_EQ(lines[0].second, SEVERITY_WARNING);
  EXPECT_EQ(lines[1].first, "error");
  EXPECT_TRUE(GetCurrentRetCode().IsSuccess()) << "a text is no result";
}

// An error handler of the host's own replaces the default that fills the return code.
TEST_F(ReportTest, AnInstalledErrorHandlerReceivesWarningsAndErrors) {
  // Counts the calls. Warnings go to HandleError and errors to HandleFatalError, and while this
  // handler is installed nothing reaches the current return code.
  struct CCountingHandler : CVUDAErrorHandler {
    void HandleError(const std::exception&) override { ++nErrors; }
    void HandleFatalError(const std::exception&) override { ++nFatal; }
    int nErrors = 0, nFatal = 0;
  };
  const auto spHandler = std::make_shared<CCountingHandler>();
  const auto spPrevious = SetErrorHandler(spHandler);
  ReportException(NotFound(1), SEVERITY_WARNING);
  ReportException(NotFound(1), SEVERITY_ERROR);
  ReportException(NotFound(1), SEVERITY_ERROR);
  SetErrorHandler(spPrevious);
  EXPECT_EQ(spHandler->nErrors, 1);
  EXPECT_EQ(spHandler->nFatal, 2);
  EXPECT_TRUE(GetCurrentRetCode().IsSuccess());

  SetErrorHandler(nullptr);  // the default again
  // After the default is back, a reported error is stored as the result again.
  ReportException(NotFound(4), SEVERITY_ERROR);
  EXPECT_EQ(GetCurrentRetCode().GetErrorCode(), 4);
}

// Each thread resets, reports its own code or nothing, and must find exactly that in its result.
TEST_F(ReportTest, ThreadsNeverSeeEachOthersResults) {
  // Even iterations report and odd ones report nothing. The yield gives the other thread a chance
  // to run between reporting and reading the result.
  constexpr int ITERATIONS = 20000;
  std::atomic<int> nMixed{0};
  auto work = [&](int32_t nOwnCode) {
    for (int i = 0; i < ITERATIONS; ++i) {
      ResetCurrentRetCode();
      const bool bFail = (i % 2) == 0;
      if (bFail) ReportException(NotFound(nOwnCode), SEVERITY_ERROR);
      std::this_thread::yield();
      const CRetCode retCode = GetCurrentRetCode();
      // A mismatch is an error present or absent against expectation, or an error carrying the
      // other thread's code.
      if (retCode.HasError() != bFail || (bFail && retCode.GetErrorCode() != nOwnCode)) ++nMixed;
    }
  };
  std::thread a(work, 100), b(work, 200);
  a.join();
  b.join();
  EXPECT_EQ(nMixed.load(), 0);
}

// A reporter thread keeps reporting while the main thread swaps both handlers 2000 times. The test
// expects a plain CVUDAErrorHandler to store the result, since every reported code must still read
// back as 8.
TEST_F(ReportTest, HandlersCanBeReplacedWhileOtherThreadsReport) {
  const int32_t nPrevious = SetReportThreshold(SEVERITY_MESSAGE);
  std::atomic<bool> bStop{false};
  std::atomic<int> nWrong{0};
  std::thread reporter([&] {
    while (!bStop) {
      ResetCurrentRetCode();
      ReportException(NotFound(8), SEVERITY_ERROR);
      if (GetCurrentRetCode().GetErrorCode() != 8) ++nWrong;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    SetLogHandler(std::make_shared<TEST::CCapturingLogHandler>());
    SetErrorHandler(std::make_shared<CVUDAErrorHandler>());
  }
  bStop = true;
  reporter.join();
  // Leaves a null log handler and the old threshold; the error handler installed last stays in
  // place.
  SetLogHandler(nullptr);
  SetReportThreshold(nPrevious);
  EXPECT_EQ(nWrong.load(), 0);
}

}  // namespace
}  // namespace ZENIT::VUDA
