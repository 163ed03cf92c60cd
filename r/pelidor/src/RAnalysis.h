#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "access/AccessInterfaces.h"

namespace ZENIT::RPKG {

// An analysis opened through the access layer and held by an R external pointer: the spectra
// counted once at the open (Refresh counts again, for a running acquisition). R calls it from
// one thread; queries that read on every core open the analysis on workers of their own by its
// path. After Close every call but IsClosed throws CClosedError.
class CRAnalysis {
public:
  explicit CRAnalysis(const std::string& strPath);
  ~CRAnalysis();
  CRAnalysis(const CRAnalysis&) = delete;
  CRAnalysis& operator=(const CRAnalysis&) = delete;

  void Close() noexcept;
  bool IsClosed() const noexcept { return m_pAnalysis == nullptr; }
  const std::string& Path() const;
  int32_t Count() const;
  int32_t Refresh();
  CORVANEACCESS::IAnalysis& Analysis() const;
  CORVANEACCESS::ISpectra& Spectra() const;
  // Throws std::out_of_range naming the 0-based index and the count.
  void CheckIndex(int32_t nIndex) const;

private:
  void CheckOpen() const;

  std::string m_strPath;
  CORVANEACCESS::IAnalysis* m_pAnalysis = nullptr;
  CORVANEACCESS::ISpectra* m_pSpectra = nullptr;
  int32_t m_nCount = 0;
};

// The polarity the spectrum's parameters record: 1 positive, 0 negative, -1 not recorded (the
// numbers Spectra uses).
int PolarityOf(CORVANEACCESS::ISpectra& spectra, int32_t nIndex);

}  // namespace ZENIT::RPKG
