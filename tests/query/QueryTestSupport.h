#pragma once
// A small analysis written for the query tests and what the access layer says of it, read
// spectrum by spectrum on one thread: the plain reference every query result is held against.

#include <memory>
#include <string>
#include <vector>

#include "access/AccessInterfaces.h"
#include "zelwriter/AnalysisWriter.h"

namespace ZENIT::QUERY::TEST {

// Full scans, MS2 and MS3 scans in turn (the synthetic acquisition's cycle), 200-point profiles.
inline std::string WriteQueryAnalysis(const std::string& strPath, uint32_t nSpectra = 30) {
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = 200;
  ZELWRITER::CAnalysisWriter writer(strPath, settings, false, true);
  writer.WriteSpectra(nSpectra);
  writer.Finish();
  return strPath;
}

struct SReferenceSpectrum {
  int32_t nIndex = 0;
  int32_t nMsLevel = 1;
  double dRetentionTime = 0;
  std::vector<double> vecPrecursors;
  bool bHasData = false;
  std::vector<double> vecMz;
  std::vector<double> vecIntensity;
};

inline std::vector<SReferenceSpectrum> ReadReference(const std::string& strPath, int nMode) {
  using namespace CORVANEACCESS;
  std::unique_ptr<IAnalysis, void (*)(IAnalysis*)> pAnalysis(CreateAnalysisAccess(strPath), &DestroyAnalysisAccess);
  std::unique_ptr<ISpectra> pSpectra(pAnalysis->GetSpectraInterface());
  const int32_t nCount = pSpectra->GetNumberOfSpectra();
  std::vector<SReferenceSpectrum> vecSpectra;
  for (int32_t i = 0; i < nCount; ++i) {
    SReferenceSpectrum s;
    s.nIndex = i;
    s.nMsLevel = pSpectra->GetMSMSLevel(i) + 1;
    s.dRetentionTime = pSpectra->GetRetentionTime(i);
    s.vecPrecursors = pSpectra->GetParents(i);
    s.bHasData = pSpectra->GetXYValuesForSpectrum(nMode, i, &s.vecMz, &s.vecIntensity);
    if (!s.bHasData) s.vecMz.clear(), s.vecIntensity.clear();
    vecSpectra.push_back(std::move(s));
  }
  return vecSpectra;
}

}  // namespace ZENIT::QUERY::TEST
