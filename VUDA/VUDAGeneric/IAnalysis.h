#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "VUDA/VUDAGeneric/ReservedInterfaces.h"
#include "VUDA/VUDAGeneric/RetCode.h"
#include "ZRL/ZRLGeneric/DateTimeTZI.h"

namespace ZENIT::VUDA::READ {

class ISample;
class ISpecCollection;

// Selects a spectrum collection by kind; the analyses read here hold one, of kind Spectra.
enum class ESpecCollectionKind : int32_t { Spectra = 4 };

// One open analysis, read only. Every operation resets the calling thread's current return
// code, reports a failure into it, and returns it; objects are handed out as shared handles,
// and an analysis object may also offer IMethodName.
class IAnalysis {
public:
  virtual CRetCode GetSpecCollectionCount(int32_t& nCount) = 0;
  virtual CRetCode GetSpecCollection(std::shared_ptr<ISpecCollection>& spCollection,
                                     ESpecCollectionKind eKind) = 0;
  virtual CRetCode GetSpecCollection(std::shared_ptr<ISpecCollection>& spCollection, int32_t nIndex) = 0;
  virtual CRetCode GetVarTabDescription(std::shared_ptr<IVarTabDescription>& spDescription) = 0;
  virtual CRetCode GetSample(std::shared_ptr<ISample>& spSample) = 0;
  virtual CRetCode GetInstr(std::shared_ptr<IInstrument>& spInstrument) = 0;
  virtual CRetCode GetAnalysisName(std::string& strName) = 0;
  virtual CRetCode GetSystemName(std::string& strName) = 0;
  virtual CRetCode GetSystemID(int32_t& nID) = 0;
  virtual CRetCode GetAcquisitionDateTime(ZRL::GENERIC::CDateTimeTZI& dateTime) = 0;
  virtual CRetCode GetOperatorName(std::string& strName) = 0;
  virtual ~IAnalysis() = default;
};

}  // namespace ZENIT::VUDA::READ
