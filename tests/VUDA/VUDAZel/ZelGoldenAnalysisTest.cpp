// The shared golden analyses, written independently of this code: their descriptive fields and
// spectrum counts as the access layer will show them.

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>
#include <string>

#include "VUDA/VUDAGeneric/Factory.h"
#include "VUDA/VUDAGeneric/IMethodName.h"
#include "VUDA/VUDAGeneric/ISample.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAGeneric/ISpectrum.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAZel/ZelFactory.h"
#include "ZelTestSupport.h"

namespace ZENIT::VUDA::READ {
namespace {

// One row per fixture folder, holding the values the access layer must report for that analysis.
struct SGolden {
  const char* szFolder;
  const char* szOperator;
  const char* szSample;
  std::optional<std::string> method;  // none: the method record is missing
  int64_t nAcquisitionSeconds;        // seconds since 1970 plus 60 times the zone value
  // The number of spectra in the spectra collection, each of which must also be obtainable.
  int32_t nSpectra;
};

// Shared by the parameterized test and the thread test below. In each row the folder name doubles
// as the expected analysis name, so "legacy" checks a name without an extension.
const SGolden s_arrGolden[] = {
    {"modern.d", "Dr. Smith", "BSA 100 fmol", "Tryptic digest MSn", 1079338830, 6},
    {"legacy", "operator", "BSA 100 fmol", "Tryptic digest MSn", 1004968979, 3},
    {"zerorun.d", "Dr. Smith", "BSA 100 fmol", "Tryptic digest MSn", 1079338830, 3},
    {"nomethod.d", "Dr. Smith", "BSA 100 fmol", std::nullopt, 1079338830, 1},
};

// Lets gtest print a failing parameter as its folder name instead of the struct's raw bytes.
void PrintTo(const SGolden& golden, std::ostream* pOut) { *pOut << golden.szFolder; }

class GoldenAnalysisTest : public ::testing::TestWithParam<SGolden> {
protected:
  static void SetUpTestSuite() { RegisterZelFormat(); }
};

TEST_P(GoldenAnalysisTest, DescriptiveFieldsAndSpectrumCountMatchTheExpectedFiles) {
  const SGolden& golden = GetParam();
  std::shared_ptr<IAnalysis> spAnalysis;
  ASSERT_TRUE(CreateAnalysis(spAnalysis, std::string(PELIDOR_FIXTURES_DIR) + "/" + golden.szFolder).IsSuccess());
  ASSERT_NE(spAnalysis, nullptr);

  std::string strText;
  EXPECT_TRUE(spAnalysis->GetAnalysisName(strText).IsSuccess());
  EXPECT_EQ(strText, golden.szFolder);
  EXPECT_TRUE(spAnalysis->GetOperatorName(strText).IsSuccess());
  EXPECT_EQ(strText, golden.szOperator);

  std::shared_ptr<ISample> spSample;
  ASSERT_TRUE(spAnalysis->GetSample(spSample).IsSuccess());
  EXPECT_TRUE(spSample->GetSampleName(strText).IsSuccess());
  EXPECT_EQ(strText, golden.szSample);

  ZRL::GENERIC::CDateTimeTZI acquired;
  EXPECT_TRUE(spAnalysis->GetAcquisitionDateTime(acquired).IsSuccess());
  // Seconds plus 60 times the zone turns time and zone into a single number, so one comparison
  // covers both.
  EXPECT_EQ(acquired.GetSecondsSince1970() + 60 * int64_t{acquired.GetZone()}, golden.nAcquisitionSeconds);

  auto pMethodName = std::dynamic_pointer_cast<IMethodName>(spAnalysis);
  ASSERT_NE(pMethodName, nullptr);
  // The sentinel shows whether a failed GetMethodName leaves the caller's string untouched.
  std::string strMethod = "untouched";
  const CRetCode retMethod = pMethodName->GetMethodName(strMethod);
  if (golden.method) {
    EXPECT_TRUE(retMethod.IsSuccess());
    EXPECT_EQ(strMethod, *golden.method);
  } else {
    // The code the access layer reports as "seems to be corrupt".
    EXPECT_TRUE(TEST::HoldsError<CVUDANotFoundException>(retMethod, VUDAERR_METHOD_NOT_FOUND));
    EXPECT_EQ(strMethod, "untouched");
  }

  std::shared_ptr<ISpecCollection> spCollection;
  const CRetCode retCollection = spAnalysis->GetSpecCollection(spCollection, ESpecCollectionKind::Spectra);
  ASSERT_TRUE(retCollection.IsSuccess()) << retCollection.GetErrorText();
  int32_t nCount = -1;
  EXPECT_TRUE(spCollection->GetSpectrumCount(nCount).IsSuccess());
  EXPECT_EQ(nCount, golden.nSpectra);
  // Every index below the count must yield a non-null spectrum.
  for (int32_t i = 0; i < nCount; ++i) {
    std::shared_ptr<ISpectrum> spSpectrum;
    EXPECT_TRUE(spCollection->GetSpectrum(spSpectrum, i).IsSuccess());
    EXPECT_NE(spSpectrum, nullptr);
  }
}

// Threads that each open their own analyses see their own results: the open objects and the
// return codes share nothing across threads.
TEST(GoldenAnalysisThreadsTest, ThreadsReadTheirOwnAnalysesAtOnce) {
  RegisterZelFormat();
  // Four threads each open 20 analyses.
  constexpr int THREADS = 4, ROUNDS = 20;
  std::atomic<int> nMismatches{0};
  std::vector<std::thread> vecThreads;
  for (int t = 0; t < THREADS; ++t) {
    vecThreads.emplace_back([t, &nMismatches] {
      for (int r = 0; r < ROUNDS; ++r) {
        // The row index is (t + r) modulo the 4 rows, so in one round the threads open four
        // different fixtures. For example, in round 1 thread 3 reads row (3 + 1) % 4 = 0,
        // "modern.d".
        const SGolden& golden = s_arrGolden[static_cast<size_t>(t + r) % std::size(s_arrGolden)];
        std::shared_ptr<IAnalysis> spAnalysis;
        // An opening that fails counts as a mismatch, and that round is skipped because there is
        // no analysis to query.
        if (CreateAnalysis(spAnalysis, std::string(PELIDOR_FIXTURES_DIR) + "/" + golden.szFolder).HasError()) {
          ++nMismatches;
          continue;
        }
        std::string strMethod;
        const CRetCode retMethod = std::dynamic_pointer_cast<IMethodName>(spAnalysis)->GetMethodName(strMethod);
        // A mismatch occurs when an error comes exactly where a method is expected, or success
        // comes where none is.
        if (retMethod.HasError() == golden.method.has_value()) ++nMismatches;
        std::string strOperator;
        if (spAnalysis->GetOperatorName(strOperator).HasError() || strOperator != golden.szOperator) ++nMismatches;
        std::shared_ptr<ISpecCollection> spCollection;
        int32_t nCount = -1;
        // The collection is reached by index 0 here, where the parameterized test uses the kind.
        if (spAnalysis->GetSpecCollection(spCollection, 0).HasError() ||
            spCollection->GetSpectrumCount(nCount).HasError() || nCount != golden.nSpectra)
          ++nMismatches;
      }
    });
  }
  // Every thread is joined before the atomic counter is read, so all increments are counted.
  for (auto& thread : vecThreads) thread.join();
  EXPECT_EQ(nMismatches.load(), 0);
}

// gtest test names allow only letters, digits and underscores, so '.' becomes '_', e.g. "modern.d"
// becomes "modern_d".
INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenAnalysisTest, ::testing::ValuesIn(s_arrGolden),
                         [](const auto& info) {
                           std::string strName = info.param.szFolder;
                           for (char& c : strName)
                             if (c == '.') c = '_';
                           return strName;
                         });

}  // namespace
}  // namespace ZENIT::VUDA::READ
