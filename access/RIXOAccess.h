#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "access/AccessInterfaces.h"

namespace ZENIT::CORVANEACCESS {

// An open analysis: the analysis data object of one directory and the path it was opened with,
// which every message names. Construction either yields a usable analysis or raises; each
// spectra object made from it holds a share of the same analysis data object.
class RIXOAccess : public IAnalysis {
public:
  explicit RIXOAccess(const std::string& strPath);

  std::string GetAnalysisName() override;
  std::string GetOperatorName() override;
  int32_t GetAnalysisDateTime() override;
  std::string GetSampleName() override;
  std::string GetMethodName() override;
  ISpectra* GetSpectraInterface() override;
  void ReleaseSpectraInterface(ISpectra* pSpectra) override;

private:
  std::shared_ptr<VUDA::READ::IAnalysis> m_spAnalysis;
  std::string m_strPath;
};

}  // namespace ZENIT::CORVANEACCESS
