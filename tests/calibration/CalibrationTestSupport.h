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

enum class EOp { IndexToRaw, DIndexToRaw, RawToIndex, RawToDIndex, RawToMass, MassToRaw };

// One scalar conversion through the front, chosen by eOp.
inline double Apply(CCalibrator& cal, EOp eOp, double dInput)
{
    switch (eOp) {
    case EOp::IndexToRaw:
        return cal.IndexToRaw(static_cast<int>(dInput));
    case EOp::DIndexToRaw:
        return cal.DIndexToRaw(dInput);
    case EOp::RawToIndex:
        return cal.RawToIndex(dInput);
    case EOp::RawToDIndex:
        return cal.RawToDIndex(dInput);
    case EOp::RawToMass:
        return cal.RawToMass(dInput);
    case EOp::MassToRaw:
        return cal.MassToRaw(dInput);
    }
    return 0.0;
}

// A calibrator of the record's strategy with the record installed.
template <class TConstants>
CCalibrator ReadyCalibrator(const TConstants& cc, int nOffset = 0)
{
    CCalibrator cal(cc.GetStrategyID());
    cal.SetCalibConstants(cc);
    if (nOffset != 0)
        cal.SetIndexOffset(nOffset);
    return cal;
}

// An ion trap calibrator with the constants installed, as the reader builds one.
inline CCalibrator ReadyCorvane(const CCorvaneCalibrationConstants& cc, int nOffset = 0)
{
    return ReadyCalibrator(cc, nOffset);
}

} // namespace ZENIT::VNK::TEST
