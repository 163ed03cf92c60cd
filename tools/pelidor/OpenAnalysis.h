#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "access/AccessInterfaces.h"

namespace ZENIT::PELIDOR {

// An analysis that could not be opened: the access layer's error kind and message, and what the
// tool found out about the path itself (DescribeRefusal; may be empty).
class CAnalysisOpenError : public std::runtime_error {
public:
  CAnalysisOpenError(int32_t nKind, const std::string& strMessage, std::string strReason = {})
      : std::runtime_error(strMessage), m_nKind(nKind), m_strReason(std::move(strReason)) {}
  int32_t GetKind() const noexcept { return m_nKind; }
  const std::string& GetReason() const noexcept { return m_strReason; }

private:
  int32_t m_nKind;
  std::string m_strReason;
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
