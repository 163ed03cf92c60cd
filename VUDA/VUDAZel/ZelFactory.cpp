/*
 * Builds the Zel reader's objects from one process-wide instance. It opens an analysis from a
 * directory and passes itself as the private factory interfaces. Through those interfaces the
 * built objects create their collections, samples, spectrum data, proxies and variable tables.
 * Objects that read the container receive the shared container handle given to the creator.
 * RegisterZelFormat hooks CreateAnalysis into the format registry, so analyses opened through the
 * registry take this path.
 */
#include "VUDA/VUDAZel/ZelFactory.h"

#include "VUDA/VUDAGeneric/AnalysisFormatRegistry.h"
#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"
#include "VUDA/VUDAZel/ZelAnalysis.h"
#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelSample.h"
#include "VUDA/VUDAZel/ZelSpecCollection.h"
#include "VUDA/VUDAZel/ZelSpecProxies.h"
#include "VUDA/VUDAZel/ZelSpectrumData.h"
#include "VUDA/VUDAZel/ZelVarTab.h"
#include "ZRL/ZRLGeneric/FunctionProxy.h"

namespace ZENIT::VUDA {

// A function-local static lives for the whole process. This keeps valid the factory pointers that
// the analyses and collections store.
CZelFactory& CZelFactory::Instance() {
  static CZelFactory factory;
  return factory;
}

std::shared_ptr<READ::IAnalysis> CZelFactory::CreateAnalysis(const std::string& strDirectory) {
  ZRL::GENERIC::InstallDefaultFunctionProxyIfNone();
  // The file must lie directly in the directory, whatever the format detection found deeper.
  const std::string strFilePath = strDirectory + READ::ZEL_PATH_SEPARATOR + READ::ZEL_FILE_NAME;
  try {
    return std::make_shared<READ::CZelAnalysis>(strFilePath, *this, *this);
  } catch (const CVUDAIntegrityException&) {
    throw;
  } catch (...) {
    throw CVUDAFileException(strDirectory, SOURCE_UNIT_ZEL_FACTORY, __LINE__, VUDAERR_FILE_OPEN);
  }
}

std::shared_ptr<READ::ISpecCollection> CZelFactory::CreateSpecCollection(
    const READ::CSharedTamrel& spTamrel, const Tamrel::CAnalysisDataEntry& analysisRecord) {
  // This object is passed twice, once for each factory role the collection needs.
  return std::make_shared<READ::CZelSpecCollection>(spTamrel, analysisRecord, *this, *this);
}

std::shared_ptr<READ::ISample> CZelFactory::CreateSample(const READ::CSharedTamrel& spTamrel, uint32_t nSampleIdLow,
                                                         uint32_t nSampleIdHigh) {
  return std::make_shared<READ::CZelSample>(spTamrel, nSampleIdLow, nSampleIdHigh);
}

READ::CSharedZelSpectrumData CZelFactory::CreateSpectrumData(const READ::CSharedTamrel& spTamrel,
                                                             const READ::SZelSpectrumIndexEntry& entry) {
  // Passed as pointers here, again this object in both roles.
  return std::make_shared<ZEL::CZelSpectrumData>(spTamrel, entry, this, this);
}

std::shared_ptr<READ::ISpecData> CZelFactory::CreateSpecDataProxy(const READ::CSharedZelSpectrumData& spData,
                                                                  int32_t nDataKind) {
  return std::make_shared<ZEL::CReadSpecDataProxy>(spData, nDataKind);
}

std::shared_ptr<READ::IVarTab> CZelFactory::CreateVarTab(const READ::CSharedTamrel& spTamrel,
                                                         const READ::SZelSpectrumIndexEntry& entry) {
  return std::make_shared<READ::CZelVarTab>(spTamrel, entry);
}

std::shared_ptr<READ::ISpectrum> CZelFactory::CreateSpectrumProxy(const READ::CSharedZelSpectrumData& spData) {
  return std::make_shared<ZEL::CReadSpectrumProxy>(spData);
}

void RegisterZelFormat() {
  READ::RegisterAnalysisFormat(ANALYSIS_FORMAT_ZEL, [](const std::string& strDirectory) {
    return CZelFactory::Instance().CreateAnalysis(strDirectory);
  });
}

}  // namespace ZENIT::VUDA
