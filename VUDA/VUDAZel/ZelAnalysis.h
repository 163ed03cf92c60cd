#pragma once

#include <memory>
#include <string>

#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/IMethodName.h"
#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"
#include "ZODS-Core/DataStorageService/Structs/AnalysisDataEntry.h"

namespace ZENIT::VUDA::READ {

// One analysis.zel: holds its container for its whole life and the analysis record read at
// construction, never changing afterwards. The user, method and sample records are read on
// demand. Construction throws (CVUDAIntegrityException 7 for a record of the wrong kind,
// CVUDAZrlException 6 for other container failures); every operation reports into and returns
// the current return code.
class CZelAnalysis : public IAnalysis, public IMethodName {
public:
  CZelAnalysis(const std::string& strFilePath, IPrivatSpecCollZel& specCollFactory,
               IPrivatSampleZel& sampleFactory);

  CRetCode GetSpecCollectionCount(int32_t& nCount) override;
  CRetCode GetSpecCollection(std::shared_ptr<ISpecCollection>& spCollection, ESpecCollectionKind eKind) override;
  CRetCode GetSpecCollection(std::shared_ptr<ISpecCollection>& spCollection, int32_t nIndex) override;
  CRetCode GetVarTabDescription(std::shared_ptr<IVarTabDescription>& spDescription) override;
  CRetCode GetSample(std::shared_ptr<ISample>& spSample) override;
  CRetCode GetInstr(std::shared_ptr<IInstrument>& spInstrument) override;
  CRetCode GetAnalysisName(std::string& strName) override;
  CRetCode GetSystemName(std::string& strName) override;
  CRetCode GetSystemID(int32_t& nID) override;
  CRetCode GetAcquisitionDateTime(ZRL::GENERIC::CDateTimeTZI& dateTime) override;
  CRetCode GetOperatorName(std::string& strName) override;
  CRetCode GetMethodName(std::string& strName) override;

private:
  CSharedTamrel m_spTamrel;
  Tamrel::CAnalysisDataEntry m_analysisRecord;
  IPrivatSpecCollZel* m_pSpecCollFactory;
  IPrivatSampleZel* m_pSampleFactory;
};

}  // namespace ZENIT::VUDA::READ
