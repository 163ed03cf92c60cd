/*
 * Opens an analysis and its spectra interface. Any access-layer failure during opening becomes a
 * CAnalysisOpenError carrying a description of the path. The spectra are released before the
 * analysis goes.
 */
#include "tools/pelidor/OpenAnalysis.h"

#include "access/AnalysisDirectory.h"

namespace ZENIT::PELIDOR {

using namespace CORVANEACCESS;

COpenAnalysis::COpenAnalysis(const std::string& strPath) : m_pAnalysis(nullptr, &DestroyAnalysisAccess) {
  try {
    m_pAnalysis.reset(CreateAnalysisAccess(strPath));
    m_pSpectra = m_pAnalysis->GetSpectraInterface();
    m_nCount = m_pSpectra->GetNumberOfSpectra();
  } catch (const RIXOBaseException& e) {
    // If the constructor throws, the destructor never runs, so the spectra are released here;
    // m_pAnalysis still destroys the analysis as a constructed member.
    if (m_pSpectra != nullptr) m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
    throw CAnalysisOpenError(e.GetErrorKind(), e.GetErrorMessage(), DescribeRefusal(strPath));
  }
}

COpenAnalysis::~COpenAnalysis() {
  // The body runs before m_pAnalysis is destroyed, so the spectra are released while their
  // analysis still exists.
  if (m_pSpectra != nullptr) m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
}

}  // namespace ZENIT::PELIDOR
