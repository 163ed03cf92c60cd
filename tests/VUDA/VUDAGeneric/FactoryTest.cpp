/*
 * Tests the analysis factory. DetectAnalysisFormat must find the analysis file anywhere below a
 * directory, and CreateAnalysis must hand a Zel directory to the creator registered for that
 * format. Further tests cover the error returned and logged for each way of failing, the registry
 * replacing and returning creators, and two threads opening at once. CRegisteredFormat swaps a
 * creator in and puts the previous one back on destruction, so each test leaves the registry as it
 * found it. CFakeAnalysis reports its directory as its name, which shows the path a creator
 * received.
 */
#include "VUDA/VUDAGeneric/Factory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "VUDA/VUDAGeneric/AnalysisFormatRegistry.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "LogCapture.h"
#include "tests/platform/TempDir.h"

namespace ZENIT::VUDA::READ {
namespace {

using ZENIT::TEST::CTempDir;

// An analysis that answers everything with success; only its identity matters here.
class CFakeAnalysis : public IAnalysis {
public:
  // Keeps the directory given to the creator so that GetAnalysisName can hand it back.
  explicit CFakeAnalysis(std::string strDirectory) : m_strDirectory(std::move(strDirectory)) {}
  CRetCode GetSpecCollectionCount(int32_t&) override { return {}; }
  CRetCode GetSpecCollection(std::shared_ptr<ISpecCollection>&, ESpecCollectionKind) override { return {}; }
  CRetCode GetSpecCollection(std::shared_ptr<ISpecCollection>&, int32_t) override { return {}; }
  CRetCode GetVarTabDescription(std::shared_ptr<IVarTabDescription>&) override { return {}; }
  CRetCode GetSample(std::shared_ptr<ISample>&) override { return {}; }
  CRetCode GetInstr(std::shared_ptr<IInstrument>&) override { return {}; }
  CRetCode GetAnalysisName(std::string& strName) override {
    strName = m_strDirectory;
    return {};
  }
  CRetCode GetSystemName(std::string&) override { return {}; }
  CRetCode GetSystemID(int32_t&) override { return {}; }
  CRetCode GetAcquisitionDateTime(ZRL::GENERIC::CDateTimeTZI&) override { return {}; }
  CRetCode GetOperatorName(std::string&) override { return {}; }

private:
  std::string m_strDirectory;
};

// Installs a creator for a format for the life of the object and puts the previous one back.
class CRegisteredFormat {
public:
  // Registers in the initializer list and stores the creator that RegisterAnalysisFormat replaced,
  // so the destructor can put it back; copying is deleted so the restore happens once.
  CRegisteredFormat(int32_t nFormat, FAnalysisCreator fnCreator)
      : m_nFormat(nFormat), m_fnPrevious(RegisterAnalysisFormat(nFormat, std::move(fnCreator))) {}
  ~CRegisteredFormat() { RegisterAnalysisFormat(m_nFormat, std::move(m_fnPrevious)); }
  CRegisteredFormat(const CRegisteredFormat&) = delete;
  CRegisteredFormat& operator=(const CRegisteredFormat&) = delete;

private:
  int32_t m_nFormat;
  FAnalysisCreator m_fnPrevious;
};

// With pCalls, every call appends its directory so a test can see how often the creator ran and
// with what path. The lambda copies only the pointer, so the vector must outlive the creator's
// use.
FAnalysisCreator FakeCreator(std::vector<std::string>* pCalls = nullptr) {
  return [pCalls](const std::string& strDirectory) -> std::shared_ptr<IAnalysis> {
    if (pCalls) pCalls->push_back(strDirectory);
    return std::make_shared<CFakeAnalysis>(strDirectory);
  };
}

struct SDetectionCase {
  const char* pszName;
  std::vector<std::string> vecFiles;
  int32_t nFormat;
};

class FormatDetection : public testing::TestWithParam<SDetectionCase> {};

// The files hold a placeholder byte, so only their names and places decide. The current return
// code is reset first, so the success check reflects this call alone.
TEST_P(FormatDetection, FindsTheAnalysisFileAnywhereBelow) {
  CTempDir dir;
  for (const std::string& strFile : GetParam().vecFiles) dir.WriteFile(strFile, "x");
  ResetCurrentRetCode();
  EXPECT_EQ(DetectAnalysisFormat(dir.Path().string()), GetParam().nFormat);
  EXPECT_TRUE(GetCurrentRetCode().IsSuccess());
}

INSTANTIATE_TEST_SUITE_P(
    Trees, FormatDetection,
    testing::Values(SDetectionCase{"ZelDirectlyInside", {"analysis.zel"}, ANALYSIS_FORMAT_ZEL},
                    SDetectionCase{"ZelMixedCaseTwoLevelsDown", {"a/b/Analysis.Zel"}, ANALYSIS_FORMAT_ZEL},
                    SDetectionCase{"ZelWinsOverAnEarlierFid", {"a/FID", "z/ANALYSIS.ZEL"}, ANALYSIS_FORMAT_ZEL},
                    SDetectionCase{"FidOnly", {"sub/fid"}, ANALYSIS_FORMAT_FID},
                    SDetectionCase{"Neither", {"analysis.zel.tmp", "readme.txt"}, ANALYSIS_FORMAT_NONE},
                    SDetectionCase{"Empty", {}, ANALYSIS_FORMAT_NONE}),
    [](const testing::TestParamInfo<SDetectionCase>& info) { return std::string(info.param.pszName); });

// A path that does not exist yields ANALYSIS_FORMAT_NONE. It leaves a file exception in the
// current return code that carries the search error code, the path and the source unit, and it
// logs a line.
TEST(FormatDetectionFailure, UnreadableDirectoryIsReportedAsFileErrorAndCountsAsNotFound) {
  CTempDir dir;
  const std::string strMissing = (dir.Path() / "missing").string();
  TEST::CLogCapture capture;
  ResetCurrentRetCode();
  EXPECT_EQ(DetectAnalysisFormat(strMissing), ANALYSIS_FORMAT_NONE);
  const auto* pFile = dynamic_cast<const CVUDAFileException*>(GetCurrentRetCode().GetException().get());
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(pFile->GetErrorCode(), VUDAERR_FILE_SEARCH);
  EXPECT_EQ(pFile->GetPath(), strMissing);
  EXPECT_EQ(pFile->GetSourceFile(), SOURCE_UNIT_STD_FILE_HELPER);
  EXPECT_FALSE(capture.Lines().empty());
}

class CreateAnalysisTest : public testing::Test {
protected:
  CTempDir m_dir;
  std::vector<std::string> m_vecCalls;
};

// The path contains a space and ends in ".d". The creator receives this path and not the "acq"
// subdirectory where the file lies.
TEST_F(CreateAnalysisTest, HandsAZelDirectoryToTheRegisteredCreator) {
  m_dir.WriteFile("Run 7.d/acq/Analysis.zel", "x");
  const std::string strRun = (m_dir.Path() / "Run 7.d").string();
  CRegisteredFormat zel(ANALYSIS_FORMAT_ZEL, FakeCreator(&m_vecCalls));
  std::shared_ptr<IAnalysis> spAnalysis;
  const CRetCode retCode = CreateAnalysis(spAnalysis, strRun);
  EXPECT_TRUE(retCode.IsSuccess()) << retCode.GetErrorText();
  ASSERT_NE(spAnalysis, nullptr);
  std::string strName;
  spAnalysis->GetAnalysisName(strName);
  EXPECT_EQ(strName, strRun) << "the creator gets the path as the caller gave it";
  EXPECT_EQ(m_vecCalls, std::vector<std::string>{strRun});
}

struct SFailureCase {
  const char* pszName;
  std::vector<std::string> vecFiles;
  FAnalysisCreator fnCreator;  // registered for ANALYSIS_FORMAT_ZEL; empty: none
  int32_t nCode;               // expected code, VUDAERR_NO_VUDA_CODE for a foreign exception
  const char* pszText;         // expected what()
};

class CreateAnalysisFailure : public testing::TestWithParam<SFailureCase> {};

// The handle starts out holding a stale analysis, so the test shows that CreateAnalysis clears it
// on failure.
TEST_P(CreateAnalysisFailure, LeavesTheHandleEmptyAndReturnsTheLastException) {
  const SFailureCase& c = GetParam();
  CTempDir dir;
  for (const std::string& strFile : c.vecFiles) dir.WriteFile(strFile, "x");
  CRegisteredFormat zel(ANALYSIS_FORMAT_ZEL, c.fnCreator);
  TEST::CLogCapture capture;
  std::shared_ptr<IAnalysis> spAnalysis = std::make_shared<CFakeAnalysis>("stale");
  const CRetCode retCode = CreateAnalysis(spAnalysis, dir.Path().string());
  EXPECT_EQ(spAnalysis, nullptr);
  ASSERT_TRUE(retCode.HasError());
  EXPECT_EQ(retCode.GetErrorCode(), c.nCode);
  EXPECT_EQ(retCode.GetErrorText(), c.pszText);
  EXPECT_FALSE(capture.Lines().empty()) << "an error is logged";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateAnalysisFailure,
    testing::Values(
        SFailureCase{"NoAnalysisFile", {"notes.txt"}, FakeCreator(), VUDAERR_FACTORY, "factory error"},
        SFailureCase{"FidIsNotRead", {"FID"}, FakeCreator(), VUDAERR_FACTORY, "factory error"},
        SFailureCase{"ZelWithoutRegisteredCreator", {"analysis.zel"}, FAnalysisCreator(), VUDAERR_FACTORY, "factory error"},
        SFailureCase{"CreatorMakesNothing",
                     {"analysis.zel"},
                     [](const std::string&) { return std::shared_ptr<IAnalysis>(); },
                     VUDAERR_FACTORY,
                     "factory error"},
        SFailureCase{"CreatorThrowsFileException",
                     {"analysis.zel"},
                     [](const std::string& strDirectory) -> std::shared_ptr<IAnalysis> {
                       throw CVUDAFileException(strDirectory, SOURCE_UNIT_ZEL_FACTORY, 1, VUDAERR_FILE_OPEN);
                     },
                     VUDAERR_FILE_OPEN,
                     "file base exception"},
        SFailureCase{"CreatorThrowsIntegrityException",
                     {"analysis.zel"},
                     [](const std::string&) -> std::shared_ptr<IAnalysis> {
                       throw CVUDAIntegrityException("CZelAnalysis::CZelAnalysis", SOURCE_UNIT_ZEL_IMPL, 1,
                                                     VUDAERR_INTEGRITY);
                     },
                     VUDAERR_INTEGRITY,
                     "CZelAnalysis::CZelAnalysis"},
        SFailureCase{"CreatorThrowsForeignException",
                     {"analysis.zel"},
                     [](const std::string&) -> std::shared_ptr<IAnalysis> { throw std::runtime_error("disk gone"); },
                     VUDAERR_NO_VUDA_CODE,
                     "disk gone"}),
    [](const testing::TestParamInfo<SFailureCase>& info) { return std::string(info.param.pszName); });

// The search fails (97) and, with nothing found, the factory fails (48): the caller gets the last.
TEST_F(CreateAnalysisTest, MissingDirectoryGivesTheFactoryErrorAfterTheSearchError) {
  // The search error reaches only the log; the return code holds the factory exception.
  CRegisteredFormat zel(ANALYSIS_FORMAT_ZEL, FakeCreator(&m_vecCalls));
  TEST::CLogCapture capture;
  std::shared_ptr<IAnalysis> spAnalysis;
  const CRetCode retCode = CreateAnalysis(spAnalysis, (m_dir.Path() / "missing").string());
  EXPECT_EQ(spAnalysis, nullptr);
  EXPECT_NE(dynamic_cast<const CVUDAFactoryException*>(retCode.GetException().get()), nullptr);
  EXPECT_EQ(retCode.GetErrorCode(), VUDAERR_FACTORY);
  bool bSearchErrorLogged = false;
  // Matches on the logged text, since the search error's exception is no longer in the return
  // code.
  for (const auto& line : capture.Lines()) bSearchErrorLogged |= line.first.find(" VUDA error: file base exception") != std::string::npos;
  EXPECT_TRUE(bSearchErrorLogged);
  // The creator never runs when the search finds nothing.
  EXPECT_TRUE(m_vecCalls.empty());
}

// A success after a failure returns no exception, so the first call's error does not carry over
// into the second result.
TEST_F(CreateAnalysisTest, SuccessAfterAFailureReturnsAnEmptyResult) {
  CRegisteredFormat zel(ANALYSIS_FORMAT_ZEL, FakeCreator());
  std::shared_ptr<IAnalysis> spAnalysis;
  EXPECT_TRUE(CreateAnalysis(spAnalysis, m_dir.Path().string()).HasError());
  m_dir.WriteFile("analysis.zel", "x");
  const CRetCode retCode = CreateAnalysis(spAnalysis, m_dir.Path().string());
  EXPECT_TRUE(retCode.IsSuccess());
  EXPECT_EQ(retCode.GetException(), nullptr);
  EXPECT_NE(spAnalysis, nullptr);
}

TEST(FormatRegistry, RegisteringReplacesAndReturnsThePreviousCreator) {
  const FAnalysisCreator fnFirst = FakeCreator();
  // Nothing is registered for 99 at first, so the first registration returns null. Registering an
  // empty creator at the end leaves 99 unregistered, as it began.
  EXPECT_EQ(RegisterAnalysisFormat(99, fnFirst), nullptr);
  EXPECT_NE(FindAnalysisFormat(99), nullptr);
  const FAnalysisCreator fnReplaced = RegisterAnalysisFormat(99, FakeCreator());
  EXPECT_NE(fnReplaced, nullptr);
  EXPECT_NE(RegisterAnalysisFormat(99, FAnalysisCreator()), nullptr);
  EXPECT_EQ(FindAnalysisFormat(99), nullptr);
}

// One thread opens a Zel directory, the other an empty one, at the same time: each must get its
// own result every time.
TEST_F(CreateAnalysisTest, ConcurrentOpensKeepTheirOwnResults) {
  CTempDir zelDir;
  zelDir.WriteFile("analysis.zel", "x");
  CRegisteredFormat zel(ANALYSIS_FORMAT_ZEL, FakeCreator());
  // Atomic because both threads increment it.
  std::atomic<int> nWrong{0};
  std::thread good([&] {
    // Each thread repeats its open 300 times and counts every result that does not match its own
    // directory, so a result from the other thread's call would be counted.
    for (int i = 0; i < 300; ++i) {
      std::shared_ptr<IAnalysis> spAnalysis;
      const CRetCode retCode = CreateAnalysis(spAnalysis, zelDir.Path().string());
      if (!retCode.IsSuccess() || !spAnalysis) ++nWrong;
    }
  });
  std::thread bad([&] {
    for (int i = 0; i < 300; ++i) {
      std::shared_ptr<IAnalysis> spAnalysis;
      const CRetCode retCode = CreateAnalysis(spAnalysis, m_dir.Path().string());
      if (retCode.GetErrorCode() != VUDAERR_FACTORY || spAnalysis) ++nWrong;
    }
  });
  good.join();
  bad.join();
  EXPECT_EQ(nWrong.load(), 0);
}

}  // namespace
}  // namespace ZENIT::VUDA::READ
