/*
 * The base constants record reports ID_UNDEF, since no strategy owns it.
 */
#include "calibration/CalibrationConstants.h"

#include "calibration/CalibrationCodes.h"

namespace ZENIT::VNK {

int CCalibrationConstants::GetStrategyID() const
{
    return ID_UNDEF;
}

} // namespace ZENIT::VNK
