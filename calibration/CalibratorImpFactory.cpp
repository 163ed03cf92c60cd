#include "calibration/CalibratorImpFactory.h"

#include "calibration/CalibrationCodes.h"
#include "calibration/CorvaneCalibImp.h"

namespace ZENIT::VNK {

std::unique_ptr<CCalibratorImp> CreateCalibratorImp(int nID)
{
    switch (nID) {
    case kStrategyCorvane:
        return std::make_unique<CCorvaneCalibImp>();
    default:
        return nullptr;
    }
}

} // namespace ZENIT::VNK
