/*
 * Verifies an analysis in two stages. CAnalysisVerification drives a CContainerCheck in steps of
 * limited size. In the step that completes the check, it opens the analysis through the access
 * layer, and whether that succeeds decides the verdict.
 */
#include "inspect/AnalysisVerification.h"

#include <cstdint>

#include "access/AccessInterfaces.h"

namespace ZENIT::PELIDOR {

using namespace CORVANEACCESS;

namespace {

// Whether the access layer still opens the analysis, and how many spectra it finds.
void OpenAnalysis(const std::string& strDirectory, SVerification& verification) {
  // Null at first, so the cleanup below can run whichever call threw.
  IAnalysis* pAnalysis = nullptr;
  ISpectra* pSpectra = nullptr;
  try {
    pAnalysis = CreateAnalysisAccess(strDirectory);
    pSpectra = pAnalysis->GetSpectraInterface();
    verification.nSpectra = pSpectra->GetNumberOfSpectra();
    verification.bAnalysisOpens = true;
  } catch (const RIXOBaseException& e) {
    verification.strAnalysisError = e.GetErrorMessage();
  }
  if (pSpectra != nullptr) pAnalysis->ReleaseSpectraInterface(pSpectra);
  DestroyAnalysisAccess(pAnalysis);
  // The verdict stays CannotBeOpened when the access layer failed; otherwise the container report
  // picks between the other two.
  if (verification.bAnalysisOpens)
    verification.eVerdict = verification.report.IsClean() ? EVerdict::Clean : EVerdict::DamagedButReadable;
}

}  // namespace

CAnalysisVerification::CAnalysisVerification(const std::string& strDirectory)
    : m_strDirectory(strDirectory), m_check(strDirectory, true) {}

bool CAnalysisVerification::Step(size_t nBlocks) {
  // Once done, every further call returns true without work; while the container check is
  // unfinished it returns false.
  if (m_bDone || !m_check.Step(nBlocks)) return m_bDone;
  m_verification.report = m_check.Report();
  // A file the container check could not open is never handed to the access layer, which leaves
  // the default verdict.
  if (m_verification.report.bOpened) OpenAnalysis(m_strDirectory, m_verification);
  m_bDone = true;
  return true;
}

SVerification VerifyAnalysis(const std::string& strDirectory) {
  CAnalysisVerification verification(strDirectory);
  // SIZE_MAX lets a single step cover the whole check; the loop only matters if a step returns
  // early.
  while (!verification.Step(SIZE_MAX)) {
  }
  return verification.Result();
}

}  // namespace ZENIT::PELIDOR
