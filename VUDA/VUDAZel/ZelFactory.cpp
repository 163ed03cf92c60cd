#include "VUDA/VUDAZel/ZelFactory.h"

#include "VUDA/VUDAGeneric/AnalysisFormatRegistry.h"
#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"

namespace ZENIT::VUDA {

namespace {

[[noreturn]] void ThrowNotYetBuilt(const char* szOperation, int32_t nLine) {
  throw CVUDANotImplException(szOperation, SOURCE_UNIT_ZEL_FACTORY, nLine, VUDAERR_NOT_IMPLEMENTED);
}

}  // namespace

CZelFactory& CZelFactory::Instance() {
  static CZelFactory factory;
  return factory;
}

std::shared_ptr<READ::IAnalysis> CZelFactory::CreateAnalysis(const std::string& strDirectory) {
  throw CVUDAFileException(strDirectory, SOURCE_UNIT_ZEL_FACTORY, __LINE__, VUDAERR_FILE_OPEN);
}

std::shared_ptr<READ::ISpecCollection> CZelFactory::CreateSpecCollection(const READ::CSharedTamrel&,
                                                                          const Tamrel::CAnalysisDataEntry&) {
  ThrowNotYetBuilt("CZelFactory::CreateSpecCollection", __LINE__);
}

std::shared_ptr<READ::ISample> CZelFactory::CreateSample(const READ::CSharedTamrel&, uint32_t, uint32_t) {
  ThrowNotYetBuilt("CZelFactory::CreateSample", __LINE__);
}

READ::CSharedZelSpectrumData CZelFactory::CreateSpectrumData(const READ::CSharedTamrel&,
                                                       const READ::SZelSpectrumIndexEntry&) {
  ThrowNotYetBuilt("CZelFactory::CreateSpectrumData", __LINE__);
}

std::shared_ptr<READ::ISpecData> CZelFactory::CreateSpecDataProxy(const READ::CSharedZelSpectrumData&, int32_t) {
  ThrowNotYetBuilt("CZelFactory::CreateSpecDataProxy", __LINE__);
}

std::shared_ptr<READ::IVarTab> CZelFactory::CreateVarTab(const READ::CSharedTamrel&,
                                                         const READ::SZelSpectrumIndexEntry&) {
  ThrowNotYetBuilt("CZelFactory::CreateVarTab", __LINE__);
}

std::shared_ptr<READ::ISpectrum> CZelFactory::CreateSpectrumProxy(const READ::CSharedZelSpectrumData&) {
  ThrowNotYetBuilt("CZelFactory::CreateSpectrumProxy", __LINE__);
}

void RegisterZelFormat() {
  READ::RegisterAnalysisFormat(ANALYSIS_FORMAT_ZEL, [](const std::string& strDirectory) {
    return CZelFactory::Instance().CreateAnalysis(strDirectory);
  });
}

}  // namespace ZENIT::VUDA
