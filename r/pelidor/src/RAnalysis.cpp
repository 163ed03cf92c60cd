#include "RAnalysis.h"

#include <memory>
#include <stdexcept>

#include "RErrors.h"
#include "access/AnalysisDirectory.h"

namespace ZENIT::RPKG {

using namespace CORVANEACCESS;

CRAnalysis::CRAnalysis(const std::string& strPath) : m_strPath(strPath) {
  try {
    m_pAnalysis = CreateAnalysisAccess(strPath);
  } catch (const RIXOBaseException&) {
    // A file, a folder without an analysis, one that may not be read: said as the command line
    // says it rather than as the access layer's fixed message.
    if (std::string strReason = DescribeRefusal(strPath); !strReason.empty()) throw CRefusedPathError(strReason, strPath);
    throw;
  }
  try {
    m_pSpectra = m_pAnalysis->GetSpectraInterface();
    // The spectra object refuses every index until it has counted once.
    m_nCount = m_pSpectra->GetNumberOfSpectra();
  } catch (...) {
    Close();
    throw;
  }
}

CRAnalysis::~CRAnalysis() { Close(); }

void CRAnalysis::Close() noexcept {
  if (m_pAnalysis == nullptr) return;
  try {
    m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
    DestroyAnalysisAccess(m_pAnalysis);
  } catch (...) {
    // Releasing never fails in practice; a destructor called from R's finalizer must not throw.
  }
  m_pSpectra = nullptr;
  m_pAnalysis = nullptr;
}

void CRAnalysis::CheckOpen() const {
  if (m_pAnalysis == nullptr) throw CClosedError();
}

const std::string& CRAnalysis::Path() const {
  CheckOpen();
  return m_strPath;
}

int32_t CRAnalysis::Count() const {
  CheckOpen();
  return m_nCount;
}

int32_t CRAnalysis::Refresh() {
  CheckOpen();
  m_nCount = m_pSpectra->GetNumberOfSpectra();
  return m_nCount;
}

IAnalysis& CRAnalysis::Analysis() const {
  CheckOpen();
  return *m_pAnalysis;
}

ISpectra& CRAnalysis::Spectra() const {
  CheckOpen();
  return *m_pSpectra;
}

void CRAnalysis::CheckIndex(int32_t nIndex) const {
  CheckOpen();
  if (nIndex < 0 || nIndex >= m_nCount)
    throw std::out_of_range("spectrum " + std::to_string(int64_t{nIndex} + 1) + " out of range (" +
                            std::to_string(m_nCount) + " spectra)");
}

int PolarityOf(ISpectra& spectra, int32_t nIndex) {
  int nPolarity = -1;
  std::vector<std::unique_ptr<ISingleParameter>> vecOwned;
  for (ISingleParameter* pParameter : spectra.GetSpectrumParameters(nIndex)) vecOwned.emplace_back(pParameter);
  for (const auto& pParameter : vecOwned) {
    std::string strValue;
    if (pParameter->GetName() != "Ion Polarity" || !pParameter->GetStringValue(strValue)) continue;
    if (strValue == "Positive") nPolarity = 1;
    else if (strValue == "Negative") nPolarity = 0;
  }
  return nPolarity;
}

}  // namespace ZENIT::RPKG
