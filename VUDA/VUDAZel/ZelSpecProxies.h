#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VUDA/VUDAGeneric/ISpecData.h"
#include "VUDA/VUDAGeneric/ISpectrum.h"
#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"

namespace ZENIT::VUDA::ZEL {

// The ISpectrum clients hold: forwards to the spectrum data it shares, keeping it alive. Every
// operation starts with a fresh current return code and returns it; none throws. The identifier,
// title and times of a spectrum are not stored and answer their defaults.
class CReadSpectrumProxy : public READ::ISpectrum {
public:
  explicit CReadSpectrumProxy(READ::CSharedZelSpectrumData spData);

  CRetCode GetSpectrumID(int32_t& nID) override;
  CRetCode GetTitle(std::string& strTitle) override;
  CRetCode GetDateTime(ZRL::GENERIC::CDateTimeTZI& dateTime) override;
  CRetCode GetTimeValue(ZRL::GENERIC::CDateTime& time) override;
  CRetCode GetPrecursors(std::vector<double>& vecPrecursors) override;
  CRetCode GetRetentionTime(double& dSeconds) override;
  // Kind 1 or 2: a view of that kind's data (also when creating the data failed: its requests
  // then report the data missing); line data of a profile-only spectrum: code 256 and the handle
  // unchanged; any other kind: success and the handle unchanged.
  CRetCode GetSpecData(std::shared_ptr<READ::ISpecData>& spData, int32_t nDataKind) override;
  // Not provided: empty handle and CVUDANotImplException 288.
  CRetCode GetSpecData(std::shared_ptr<READ::ISpecData>& spData) override;
  // Not provided: empty handle and CVUDANotImplException 16.
  CRetCode GetCalibration(std::shared_ptr<READ::ISpecCalibration>& spCalibration) override;
  CRetCode GetCalibration(std::shared_ptr<READ::ISpecCalibration>& spCalibration,
                          const std::string& strName) override;
  CRetCode GetVarTab(std::shared_ptr<READ::IVarTab>& spVarTab) override;
  CRetCode GetProcessed(std::shared_ptr<READ::IProcessedSpectrum>& spProcessed) override;

private:
  READ::CSharedZelSpectrumData m_spData;
};

// The ISpecData clients hold for one data kind of a spectrum (DATA_KIND_LINE or
// DATA_KIND_PROFILE). X and Y values come from that kind; the X and Y extremes always from the
// line data. Fresh return code per operation; none throws.
class CReadSpecDataProxy : public READ::ISpecData {
public:
  CReadSpecDataProxy(READ::CSharedZelSpectrumData spData, int32_t nDataKind);

  CRetCode GetXValues(std::vector<double>& vecX, int32_t nUnit) override;
  CRetCode GetYValues(std::vector<double>& vecY) override;
  CRetCode GetYInterval(std::vector<double>& vecY, double dFrom, double dTo, int32_t nUnit) override;
  CRetCode GetXMinMax(double& dMin, double& dMax, int32_t nUnit) override;
  CRetCode GetYMinMax(double& dMin, double& dMax) override;
  // Moves the arrays out of the spectrum's data object of this kind and drops that object.
  CRetCode TakeXYValues(std::vector<double>& vecX, std::vector<double>& vecY, int32_t nUnit) override;

  int32_t GetDataKind() const noexcept { return m_nDataKind; }

private:
  READ::CSharedZelSpectrumData m_spData;
  int32_t m_nDataKind;
};

}  // namespace ZENIT::VUDA::ZEL
