/*
 * Declares the read interface of one spectrum. Each getter fills an out parameter and returns a
 * CRetCode. Data, parameter tables and reserved objects come out as shared handles.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VUDA/VUDAGeneric/ReservedInterfaces.h"
#include "VUDA/VUDAGeneric/RetCode.h"
#include "ZRL/ZRLGeneric/DateTime.h"
#include "ZRL/ZRLGeneric/DateTimeTZI.h"

namespace ZENIT::VUDA::READ {

// Forward declarations are enough because these types appear here only inside shared_ptr.
class ISpecData;
class IVarTab;

// One spectrum: its retention time in seconds, its precursor masses in stored order, its data of
// a kind (DATA_KIND_LINE, DATA_KIND_PROFILE) and its acquisition parameters.
class ISpectrum {
public:
  virtual CRetCode GetSpectrumID(int32_t& nID) = 0;
  virtual CRetCode GetTitle(std::string& strTitle) = 0;
  virtual CRetCode GetDateTime(ZRL::GENERIC::CDateTimeTZI& dateTime) = 0;
  virtual CRetCode GetTimeValue(ZRL::GENERIC::CDateTime& time) = 0;
  virtual CRetCode GetPrecursors(std::vector<double>& vecPrecursors) = 0;
  virtual CRetCode GetRetentionTime(double& dSeconds) = 0;
  virtual CRetCode GetSpecData(std::shared_ptr<ISpecData>& spData, int32_t nDataKind) = 0;
  virtual CRetCode GetSpecData(std::shared_ptr<ISpecData>& spData) = 0;
  // Calibration and processed results are reserved types that no format read here provides, so
  // these calls answer "not implemented" with an empty handle.
  virtual CRetCode GetCalibration(std::shared_ptr<ISpecCalibration>& spCalibration) = 0;
  virtual CRetCode GetCalibration(std::shared_ptr<ISpecCalibration>& spCalibration,
                                  const std::string& strName) = 0;
  virtual CRetCode GetVarTab(std::shared_ptr<IVarTab>& spVarTab) = 0;
  virtual CRetCode GetProcessed(std::shared_ptr<IProcessedSpectrum>& spProcessed) = 0;
  virtual ~ISpectrum() = default;
};

}  // namespace ZENIT::VUDA::READ
