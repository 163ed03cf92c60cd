#include "AccessLayer.h"

#include "ErrorReporting.h"
#include "Pelidor.h"
#include "ResourceIds.h"

using namespace ZENIT::CORVANEACCESS;

// An exception must not leave a deleter (it runs inside destructors): a failure while the
// access objects are given back is described for the class that made them, as nobody is left
// to receive an HRESULT.

AnalysisAccessPtr OpenAnalysisAccess(const std::string& strPath) {
  IAnalysis* pAnalysis = CreateAnalysisAccess(strPath);
  if (!pAnalysis)
    return nullptr;
  return AnalysisAccessPtr(pAnalysis, [](IAnalysis* p) {
    try {
      DestroyAnalysisAccess(p);
    } catch (...) {
      ReportAccessException(CLSID_MSAnalysis, IID_IMSAnalysis, IDS_ERROR_RELEASE);
    }
  });
}

SpectraAccessPtr OpenSpectraAccess(const AnalysisAccessPtr& pAnalysis) {
  ISpectra* pSpectra = pAnalysis->GetSpectraInterface();
  if (!pSpectra)
    return nullptr;
  return SpectraAccessPtr(pSpectra, [pAnalysis](ISpectra* p) {
    try {
      pAnalysis->ReleaseSpectraInterface(p);
    } catch (...) {
      ReportAccessException(CLSID_MSSpectra, IID_IMSSpectra, IDS_ERROR_RELEASE);
    }
  });
}
