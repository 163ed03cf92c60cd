#pragma once

#include <memory>
#include <string>

#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"

namespace ZENIT::VUDA::READ {
class IAnalysis;
}  // namespace ZENIT::VUDA::READ

namespace ZENIT::VUDA {

// The one maker of Zel objects: the analysis of a directory holding "analysis.zel", and through
// the private create interfaces every object below it. Holds no data; one process-wide instance.
class CZelFactory : public READ::IPrivatSpecCollZel,
                    public READ::IPrivatSampleZel,
                    public READ::IPrivatSpectrumZel,
                    public READ::IPrivatSpecDataZel,
                    public READ::IPrivatVarTabZel,
                    public READ::IPrivatProxiesZel {
public:
  static CZelFactory& Instance();

  // Opens the analysis of a directory. A damaged analysis record propagates as
  // CVUDAIntegrityException; every other failure as CVUDAFileException code 98 naming the
  // directory.
  std::shared_ptr<READ::IAnalysis> CreateAnalysis(const std::string& strDirectory);

  std::shared_ptr<READ::ISpecCollection> CreateSpecCollection(
      const READ::CSharedTamrel& spTamrel, const Tamrel::CAnalysisDataEntry& analysisRecord) override;
  std::shared_ptr<READ::ISample> CreateSample(const READ::CSharedTamrel& spTamrel, uint32_t nSampleIdLow,
                                              uint32_t nSampleIdHigh) override;
  READ::CSharedZelSpectrumData CreateSpectrumData(const READ::CSharedTamrel& spTamrel,
                                                  const READ::SZelSpectrumIndexEntry& entry) override;
  std::shared_ptr<READ::ISpecData> CreateSpecDataProxy(const READ::CSharedZelSpectrumData& spData,
                                                       int32_t nDataKind) override;
  std::shared_ptr<READ::IVarTab> CreateVarTab(const READ::CSharedTamrel& spTamrel,
                                              const READ::SZelSpectrumIndexEntry& entry) override;
  std::shared_ptr<READ::ISpectrum> CreateSpectrumProxy(const READ::CSharedZelSpectrumData& spData) override;

private:
  CZelFactory() = default;
};

// Makes CreateAnalysis hand directories of ANALYSIS_FORMAT_ZEL to CZelFactory. Call once before
// the first analysis is opened; calling again is harmless.
void RegisterZelFormat();

}  // namespace ZENIT::VUDA
