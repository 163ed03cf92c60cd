#pragma once

#include "calibration/CalibratorImp.h"

#include <memory>

namespace ZENIT::VNK {

// A new, uncalibrated strategy for a strategy ID; null for ID_UNDEF and unknown IDs.
std::unique_ptr<CCalibratorImp> CreateCalibratorImp(int nID);

} // namespace ZENIT::VNK
