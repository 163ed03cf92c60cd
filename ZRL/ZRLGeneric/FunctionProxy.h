#pragma once

#include <cstdint>
#include <string>

namespace ZENIT::ZRL::GENERIC {

// The host-services hook: one process-wide object through which the library hands diagnostic
// lines (ReportProblem, ReportInformation) and asks the host for settings and texts. The order of
// the operations is fixed; a host derives from this interface to receive the lines.
class CFunctionProxyIF {
public:
  virtual ~CFunctionProxyIF() = default;

  virtual intptr_t GetHostHandle() = 0;
  virtual int32_t GetHostVersionStamp() = 0;
  virtual void ReportProblem(const std::string& strLine) = 0;
  virtual void ReportInformation(const std::string& strLine) = 0;
  virtual bool IsHostInteractive() = 0;
  virtual std::string FormatCode(uint32_t nCode) = 0;
  virtual std::string FormatCodeWith1(uint32_t nCode, const std::string& strM1) = 0;
  virtual std::string FormatCodeWith2(uint32_t nCode, const std::string& strM1,
                                      const std::string& strM2) = 0;
  virtual std::string FormatCodeWith5(uint32_t nCode, const std::string& strM1,
                                      const std::string& strM2, const std::string& strM3,
                                      const std::string& strM4, const std::string& strM5) = 0;
  virtual std::string TranslateText(const std::string& strText) = 0;
  virtual std::string ReadSettingText(const std::string& strSection, const std::string& strKey,
                                      const std::string& strDefault) = 0;
  virtual void WriteSettingText(const std::string& strSection, const std::string& strKey,
                                const std::string& strValue) = 0;
  virtual int32_t ReadSettingNumber(const std::string& strSection, const std::string& strKey,
                                    int32_t nDefault) = 0;
  virtual void WriteSettingNumber(const std::string& strSection, const std::string& strKey,
                                  int32_t nValue) = 0;
};

// The default hook: discards every line, answers with defaults, formats codes as plain text.
class CNullFunctionProxy : public CFunctionProxyIF {
public:
  intptr_t GetHostHandle() override { return 0; }
  int32_t GetHostVersionStamp() override;
  void ReportProblem(const std::string&) override {}
  void ReportInformation(const std::string&) override {}
  bool IsHostInteractive() override { return false; }
  std::string FormatCode(uint32_t nCode) override;
  std::string FormatCodeWith1(uint32_t nCode, const std::string& strM1) override;
  std::string FormatCodeWith2(uint32_t nCode, const std::string& strM1,
                              const std::string& strM2) override;
  std::string FormatCodeWith5(uint32_t nCode, const std::string& strM1, const std::string& strM2,
                              const std::string& strM3, const std::string& strM4,
                              const std::string& strM5) override;
  std::string TranslateText(const std::string& strText) override { return strText; }
  std::string ReadSettingText(const std::string&, const std::string&,
                              const std::string& strDefault) override {
    return strDefault;
  }
  void WriteSettingText(const std::string&, const std::string&, const std::string&) override {}
  int32_t ReadSettingNumber(const std::string&, const std::string&, int32_t nDefault) override {
    return nDefault;
  }
  void WriteSettingNumber(const std::string&, const std::string&, int32_t) override {}
};

// The installed hook, or nullptr before any is installed. The caller of SetFunctionProxy keeps
// ownership and keeps the object alive while it is installed and while a call may still be
// running on it; SetFunctionProxy returns the hook it replaced.
CFunctionProxyIF* SetFunctionProxy(CFunctionProxyIF* pProxy) noexcept;
CFunctionProxyIF* GetFunctionProxy() noexcept;

// Installs the process' CNullFunctionProxy unless a hook is installed already; returns the hook
// now installed.
CFunctionProxyIF* InstallDefaultFunctionProxyIfNone() noexcept;

// Hand one line to the installed hook; with no hook installed the line goes nowhere.
void ReportProblemLine(const std::string& strLine);
void ReportInformationLine(const std::string& strLine);

}  // namespace ZENIT::ZRL::GENERIC
