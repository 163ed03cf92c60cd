/*
 * Builds a calibrator on the Corvane strategy with constants of c1 = 1 and the payload's index
 * scale. The other constants keep their default-constructed values.
 */
#include "VUDA/VUDAZel/PayloadCalibrator.h"

#include "calibration/CalibrationCodes.h"
#include "calibration/CorvaneCalibrationConstants.h"

namespace ZENIT::VUDA::ZEL {

VNK::CCalibrator MakePayloadCalibrator(double dIndexStart, double dPointsPerUnit) {
  VNK::CCalibrator calibrator(VNK::kStrategyCorvane);
  VNK::CCorvaneCalibrationConstants constants;
  constants.c1 = 1.0;
  constants.m_dIndexStart = dIndexStart;
  constants.m_dPointsPerUnit = dPointsPerUnit;
  calibrator.SetCalibConstants(constants);
  return calibrator;
}

}  // namespace ZENIT::VUDA::ZEL
