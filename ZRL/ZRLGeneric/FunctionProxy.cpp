/*
 * Holds the process-wide host hook in one atomic pointer and implements the text formatting of the
 * default hook. Installing, replacing and reading the hook are each a single atomic operation, so
 * threads may report lines while another thread installs a hook. The report functions load the
 * pointer once and call through it, and do nothing while it is null.
 */
#include "ZRL/ZRLGeneric/FunctionProxy.h"

#include <atomic>
#include <cstdio>

#include "ZRL/ZRLGeneric/ZrlConstants.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

std::atomic<CFunctionProxyIF*> s_pProxy{nullptr};

std::string CodeText(uint32_t nCode) {
  char szBuffer[32];
  // Hexadecimal with no padding, so 46 gives "code: 2E".
  std::snprintf(szBuffer, sizeof szBuffer, "code: %0X", static_cast<unsigned>(nCode));
  return szBuffer;
}

std::string Quoted(const char* pszLabel, const std::string& strText) {
  // Each message part is appended as ", m1: 'text'", so the parts follow the code in order.
  return std::string(", ") + pszLabel + ": '" + strText + "'";
}

}  // namespace

int32_t CNullFunctionProxy::GetHostVersionStamp() { return NULL_PROXY_VERSION_STAMP; }

std::string CNullFunctionProxy::FormatCode(uint32_t nCode) { return CodeText(nCode); }

std::string CNullFunctionProxy::FormatCodeWith1(uint32_t nCode, const std::string& strM1) {
  return CodeText(nCode) + Quoted("m1", strM1);
}

std::string CNullFunctionProxy::FormatCodeWith2(uint32_t nCode, const std::string& strM1,
                                                const std::string& strM2) {
  return CodeText(nCode) + Quoted("m1", strM1) + Quoted("m2", strM2);
}

std::string CNullFunctionProxy::FormatCodeWith5(uint32_t nCode, const std::string& strM1,
                                                const std::string& strM2, const std::string& strM3,
                                                const std::string& strM4,
                                                const std::string& strM5) {
  return CodeText(nCode) + Quoted("m1", strM1) + Quoted("m2", strM2) + Quoted("m3", strM3) +
         Quoted("m4", strM4) + Quoted("m5", strM5);
}

CFunctionProxyIF* SetFunctionProxy(CFunctionProxyIF* pProxy) noexcept {
  // Returns the previous hook, so the caller can restore it, or release it once no call can still
  // be running on it.
  return s_pProxy.exchange(pProxy);
}

CFunctionProxyIF* GetFunctionProxy() noexcept { return s_pProxy.load(); }

CFunctionProxyIF* InstallDefaultFunctionProxyIfNone() noexcept {
  // Never destroyed: lines may still be reported while statics are torn down at exit.
  static CNullFunctionProxy* s_pDefault = new CNullFunctionProxy;
  CFunctionProxyIF* pExpected = nullptr;
  // The default is installed only over null. Otherwise pExpected receives the hook another caller
  // installed, and that hook is returned instead.
  if (s_pProxy.compare_exchange_strong(pExpected, s_pDefault)) return s_pDefault;
  return pExpected;
}

void ReportProblemLine(const std::string& strLine) {
  // The pointer is loaded once, so the null check and the call use the same hook even if another
  // thread swaps it in between.
  if (CFunctionProxyIF* pProxy = s_pProxy.load()) pProxy->ReportProblem(strLine);
}

void ReportInformationLine(const std::string& strLine) {
  if (CFunctionProxyIF* pProxy = s_pProxy.load()) pProxy->ReportInformation(strLine);
}

}  // namespace ZENIT::ZRL::GENERIC
