#include "inspect/AnalysisVerification.h"

#include "access/AccessInterfaces.h"

namespace ZENIT::PELIDOR {

using namespace CORVANEACCESS;

SVerification VerifyAnalysis(const std::string& strDirectory) {
  SVerification verification;
  verification.report = CheckContainer(strDirectory, true);
  if (!verification.report.bOpened) return verification;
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
  if (verification.bAnalysisOpens)
    verification.eVerdict = verification.report.IsClean() ? EVerdict::Clean : EVerdict::DamagedButReadable;
  return verification;
}

}  // namespace ZENIT::PELIDOR
