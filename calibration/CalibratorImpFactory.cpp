/*
 * Maps a strategy ID to a newly allocated calibration strategy of the matching class and hands
 * ownership to the caller. An ID without a case yields null, so callers must check the result
 * before use.
 */
#include "calibration/CalibratorImpFactory.h"

#include "calibration/CalibrationCodes.h"
#include "calibration/CorvaneCalibImp.h"
#include "calibration/ICRCalibImp.h"
#include "calibration/LinearCalibImp.h"
#include "calibration/PSDCalibImp.h"
#include "calibration/TOFCalibImp.h"
#include "calibration/ZUZUCalibImp.h"

namespace ZENIT::VNK {

std::unique_ptr<CCalibratorImp> CreateCalibratorImp(int nID)
{
    switch (nID) {
    case kStrategyTOF:
        return std::make_unique<CTOFCalibImp>();
    case kStrategyCorvane:
        return std::make_unique<CCorvaneCalibImp>();
    case kStrategyICR:
        return std::make_unique<CICRCalibImp>();
    case kStrategyLinear:
        return std::make_unique<CLinearCalibImp>();
    case kStrategyPSD:
        return std::make_unique<CPSDCalibImp>();
    case kStrategyZUZU:
        return std::make_unique<CZUZUCalibImp>();
    // Any ID not listed, including undefined ones, gives null rather than throwing.
    default:
        return nullptr;
    }
}

} // namespace ZENIT::VNK
