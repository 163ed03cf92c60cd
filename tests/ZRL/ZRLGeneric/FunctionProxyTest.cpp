/*
 * Checks the process-wide hook through which the library reports problem and information lines.
 * Installing a hook returns the one before it, so each fixture test clears the hook and puts it
 * back afterwards. Report calls go to the installed hook and do nothing when there is none. The
 * install-default call installs a CNullFunctionProxy only when no hook is set and returns
 * whichever hook is installed, also when threads race.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ZRL/ZRLGeneric/FunctionProxy.h"

namespace ZENIT::ZRL::GENERIC {
namespace {

// Records the lines it is handed.
class CRecordingProxy : public CNullFunctionProxy {
public:
  // Both overrides store each line so the tests can compare what reached each operation.
  void ReportProblem(const std::string& strLine) override { m_vecProblems.push_back(strLine); }
  void ReportInformation(const std::string& strLine) override { m_vecInformation.push_back(strLine); }

  std::vector<std::string> m_vecProblems;
  std::vector<std::string> m_vecInformation;
};

// Each test starts with no hook installed and leaves the process as it found it.
class FunctionProxyTest : public ::testing::Test {
protected:
  // The hook is global to the process, so the previous one is saved here and restored in TearDown,
  // keeping one test's hook out of the next.
  void SetUp() override { m_pPrevious = SetFunctionProxy(nullptr); }
  void TearDown() override { SetFunctionProxy(m_pPrevious); }

  CFunctionProxyIF* m_pPrevious = nullptr;
};

TEST_F(FunctionProxyTest, LinesGoNowhereBeforeAHookIsInstalled) {
  EXPECT_EQ(GetFunctionProxy(), nullptr);
  ReportProblemLine("lost");  // must not crash
  ReportInformationLine("lost");
}

TEST_F(FunctionProxyTest, ProblemAndInformationLinesReachTheirOperations) {
  CRecordingProxy proxy;
  SetFunctionProxy(&proxy);
  ReportProblemLine("checksum mismatch");
  ReportInformationLine("auto-repair succeeded");
  EXPECT_EQ(proxy.m_vecProblems, std::vector<std::string>{"checksum mismatch"});
  EXPECT_EQ(proxy.m_vecInformation, std::vector<std::string>{"auto-repair succeeded"});
}

TEST_F(FunctionProxyTest, DefaultIsInstalledOnlyWhenNoHookIs) {
  // With no hook set, a default is installed and returned, and a second call returns that same
  // object instead of making another.
  CFunctionProxyIF* pDefault = InstallDefaultFunctionProxyIfNone();
  ASSERT_NE(pDefault, nullptr);
  EXPECT_NE(dynamic_cast<CNullFunctionProxy*>(pDefault), nullptr);
  EXPECT_EQ(InstallDefaultFunctionProxyIfNone(), pDefault);

  CRecordingProxy proxy;
  SetFunctionProxy(&proxy);
  // An existing hook is returned as it is and stays installed.
  EXPECT_EQ(InstallDefaultFunctionProxyIfNone(), &proxy);
  EXPECT_EQ(GetFunctionProxy(), &proxy);
}

// Eight threads install at once, and each must get back the one hook that ended up installed.
TEST_F(FunctionProxyTest, RacingInstallsAgreeOnOneHook) {
  std::vector<CFunctionProxyIF*> vecSeen(8);
  std::vector<std::thread> vecThreads;
  for (size_t i = 0; i < vecSeen.size(); ++i)
    vecThreads.emplace_back([&, i] { vecSeen[i] = InstallDefaultFunctionProxyIfNone(); });
  for (auto& thread : vecThreads) thread.join();
  for (CFunctionProxyIF* p : vecSeen) EXPECT_EQ(p, GetFunctionProxy());
}

TEST(NullFunctionProxy, AnswersWithItsDefaults) {
  CNullFunctionProxy proxy;
  EXPECT_EQ(proxy.GetHostHandle(), 0);
  EXPECT_EQ(proxy.GetHostVersionStamp(), 29920200);
  EXPECT_FALSE(proxy.IsHostInteractive());
  EXPECT_EQ(proxy.TranslateText("text"), "text");
  EXPECT_EQ(proxy.ReadSettingText("s", "k", "default"), "default");
  EXPECT_EQ(proxy.ReadSettingNumber("s", "k", 17), 17);
}

TEST(NullFunctionProxy, FormatsCodesInUpperCaseHex) {
  CNullFunctionProxy proxy;
  // Codes print in upper-case hex with no prefix or leading zeros, so 5 stays "5".
  EXPECT_EQ(proxy.FormatCode(0xC400002A), "code: C400002A");
  EXPECT_EQ(proxy.FormatCode(5), "code: 5");
  // Each extra text is added as ", mN: 'text'" in argument order.
  EXPECT_EQ(proxy.FormatCodeWith1(0x1F, "a"), "code: 1F, m1: 'a'");
  EXPECT_EQ(proxy.FormatCodeWith2(0x1F, "a", "b"), "code: 1F, m1: 'a', m2: 'b'");
  EXPECT_EQ(proxy.FormatCodeWith5(0x1F, "a", "b", "c", "d", "e"),
            "code: 1F, m1: 'a', m2: 'b', m3: 'c', m4: 'd', m5: 'e'");
}

}  // namespace
}  // namespace ZENIT::ZRL::GENERIC
