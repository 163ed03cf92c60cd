#pragma once

#include <cstdint>
#include <vector>

#include "VUDA/VUDAGeneric/RetCode.h"
#include "VUDA/VUDAZel/ZelPrivateInterfaces.h"
#include "VUDA/VUDAZel/ZelSpectrumIndexEntry.h"
#include "ZRL/ZRLGeneric/Binary.h"

namespace ZENIT::VUDA::ZEL {

// The decoded data of one kind of one spectrum: the line payload (kind 1, data item 2000: the
// stored peaks) or the profile payload (kind 2, data item 2010: one intensity per data point,
// masses by the ion trap calibration). Decoded completely at construction, which throws:
// CVUDAInvalidIndex 256 for another kind, CVUDAZrlException 0 when the item is missing,
// CVUDAZrlException 6 for a payload that lies about its own layout, and what the container
// throws. The vectors never change afterwards. X minimum and maximum come from a line header.
class CZelSpecDataImpl {
public:
  CZelSpecDataImpl(READ::CSharedTamrel spTamrel, const READ::SZelSpectrumIndexEntry& entry, int32_t nDataKind);
  // The arrays go back to the spares for the next spectrum decoded.
  ~CZelSpecDataImpl();
  CZelSpecDataImpl(const CZelSpecDataImpl&) = delete;
  CZelSpecDataImpl& operator=(const CZelSpecDataImpl&) = delete;

  // Unit UNIT_DEFAULT: the masses; another unit: CVUDAInvalidIndex 272 reported, out unchanged.
  CRetCode GetXValues(std::vector<double>& vecX, int32_t nUnit) const;
  // Unit UNIT_DEFAULT: the stored X minimum and maximum; another: CVUDAInvalidIndex 272.
  CRetCode GetXMinMax(double& dMin, double& dMax, int32_t nUnit) const;
  // Not provided: both 0 and CVUDANotImplException 16.
  CRetCode GetYMinMax(double& dMin, double& dMax) const;

  // Hands both arrays out, leaving this object without them; the caller's arrays it had are kept
  // for decoding later spectra. The unit as for GetXValues (false, reported,
  // nothing moved, for another unit).
  bool TakeValues(std::vector<double>& vecX, std::vector<double>& vecY, int32_t nUnit);
  const std::vector<double>& GetMasses() const noexcept { return m_vecMass; }
  const std::vector<double>& GetIntensities() const noexcept { return m_vecIntensity; }
  int32_t GetDataKind() const noexcept { return m_nDataKind; }
  // Of a line payload (kind 1) only; they read the kept payload and throw as construction does.
  double GetRetentionTime() const;
  std::vector<double> GetPrecursors() const;

private:
  READ::CSharedTamrel m_spTamrel;
  READ::SZelSpectrumIndexEntry m_entry;
  int32_t m_nDataKind;
  std::vector<double> m_vecMass;
  std::vector<double> m_vecIntensity;
  double m_dXMin = 0.0;
  double m_dXMax = 0.0;
  // Kept for the retention time and precursors of a line payload; a profile payload's bytes are
  // let go once decoded, so a spectrum holds its points only once.
  ZRL::GENERIC::CBinary m_binPayload;
};

}  // namespace ZENIT::VUDA::ZEL
