#pragma once

#include "calibration/Calibrator.h"
#include "calibration/CorvaneCalibrationConstants.h"

namespace ZENIT::VNK::TEST {

inline CCorvaneCalibrationConstants CorvaneConstants(double dC0, double dC1, double dC2, double dIndexStart = 0.0,
                                                     double dPointsPerUnit = 1.0)
{
    CCorvaneCalibrationConstants cc;
    cc.c0 = dC0;
    cc.c1 = dC1;
    cc.c2 = dC2;
    cc.m_dIndexStart = dIndexStart;
    cc.m_dPointsPerUnit = dPointsPerUnit;
    return cc;
}

// An ion trap calibrator with the constants installed, as the reader builds one.
inline CCalibrator ReadyCorvane(const CCorvaneCalibrationConstants& cc, int nOffset = 0)
{
    CCalibrator cal(kStrategyCorvane);
    cal.SetCalibConstants(cc);
    if (nOffset != 0)
        cal.SetIndexOffset(nOffset);
    return cal;
}

} // namespace ZENIT::VNK::TEST
