#pragma once

#include "calibration/Calibrator.h"

namespace ZENIT::VUDA::ZEL {

// The ion trap calibrator through which the decoders turn stored values into masses: mass
// polynomial c1 = 1 (c0 = c2 = 0), so RawToMass returns its argument, and the index scale of the
// payload (first point index, points per mass unit; both 0 for a line payload, whose masses are
// stored). Ready for use: its constants are installed.
VNK::CCalibrator MakePayloadCalibrator(double dIndexStart, double dPointsPerUnit);

}  // namespace ZENIT::VUDA::ZEL
