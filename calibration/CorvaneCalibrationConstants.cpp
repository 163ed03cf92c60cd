/*
 * Tags ion trap constant records with the Corvane strategy ID.
 */
#include "calibration/CorvaneCalibrationConstants.h"

#include "calibration/CalibrationCodes.h"

namespace ZENIT::VNK {

int CCorvaneCalibrationConstants::GetStrategyID() const
{
    return kStrategyCorvane;
}

} // namespace ZENIT::VNK
