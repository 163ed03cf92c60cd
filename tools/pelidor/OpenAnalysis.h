#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "access/AccessInterfaces.h"

namespace ZENIT::PELIDOR {

// An analysis that could not be opened: the access layer's error kind and message.
class CAnalysisOpenError : public std::runtime_error {
public:
  CAnalysisOpenError(int32_t nKind, const std::string& strMessage) : std::runtime_error(strMessage), m_nKind(nKind) {}
  int32_t GetKind() const noexcept { return m_nKind; }

private:
  int32_t m_nKind;
};

// An analysis opened through the access layer together with its spectra, both given back when
// it goes. Opening includes the first count of the spectra, so every index below Count() is
// accepted; a failure of any of it raises CAnalysisOpenError. Later failures are the access
// layer's own exceptions.
class COpenAnalysis {
public:
  explicit COpenAnalysis(const std::string& strPath);
  ~COpenAnalysis();
  COpenAnalysis(const COpenAnalysis&) = delete;
  COpenAnalysis& operator=(const COpenAnalysis&) = delete;

  CORVANEACCESS::IAnalysis& Analysis() { return *m_pAnalysis; }
  CORVANEACCESS::ISpectra& Spectra() { return *m_pSpectra; }
  int32_t Count() const noexcept { return m_nCount; }

private:
  std::unique_ptr<CORVANEACCESS::IAnalysis, void (*)(CORVANEACCESS::IAnalysis*)> m_pAnalysis;
  CORVANEACCESS::ISpectra* m_pSpectra = nullptr;
  int32_t m_nCount = 0;
};

}  // namespace ZENIT::PELIDOR
