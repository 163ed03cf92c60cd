/*
 * Builds calibration-constant sets for tests from plain numbers, so a test states only the
 * coefficients it cares about. Each builder default-constructs a set and assigns the given fields,
 * leaving the rest at their defaults. The PSD and ZUZU sets both nest the same realistic TOF set
 * and the same TOF index offset of 3, and differ only in their coefficient vectors.
 */
#pragma once

#include "calibration/ICRCalibrationConstants.h"
#include "calibration/LinearCalibrationConstants.h"
#include "calibration/PSDCalibrationConstants.h"
#include "calibration/TOFCalibrationConstants.h"
#include "calibration/ZUZUCalibrationConstants.h"

namespace ZENIT::VNK::TEST {

inline CTOFCalibrationConstants TOFConstants(double dDelay, double dTimebase, double dC0, double dC1, double dC2)
{
    CTOFCalibrationConstants cc;
    cc.delay = dDelay;
    cc.m_timebase = dTimebase;
    cc.c0 = dC0;
    cc.c1 = dC1;
    cc.c2 = dC2;
    return cc;
}

inline CICRCalibrationConstants ICRConstants(int nMode, double dA, double dB, double dC, bool bPositiveRoot = true)
{
    CICRCalibrationConstants cc;
    cc.m_nCalibMode = nMode;
    cc.a = dA;
    cc.b = dB;
    cc.c = dC;
    cc.m_bPositiveRoot = bPositiveRoot;
    // Every ICR set built here gets the same raw origin and raw step; only the mode, the
    // coefficients and the root choice vary from test to test.
    cc.m_dRawOrigin = 40000.0;
    cc.m_dRawStep = 2.5;
    return cc;
}

inline CLinearCalibrationConstants LinearConstants(double dC0, double dC1)
{
    CLinearCalibrationConstants cc;
    cc.c0 = dC0;
    cc.c1 = dC1;
    return cc;
}

// Flight times in ns for masses up to a few thousand: t = 120 + 1000 sqrt(m) + c2 m.
inline CTOFCalibrationConstants RealisticTOF(double dC2 = 0.0)
{
    return TOFConstants(100.0, 0.5, 120.0, 1e6, dC2);
}

inline CPSDCalibrationConstants PSDConstants(const VectorDouble& vecAppMassCoeffs)
{
    CPSDCalibrationConstants cc;
    cc.m_ccTOF = RealisticTOF();
    // The same offset as in ZUZUConstants, so the PSD and ZUZU tests read their TOF set at the
    // same index.
    cc.m_nTOFIndexOffset = 3;
    cc.m_vecAppMassCoeffs = vecAppMassCoeffs;
    return cc;
}

inline CZUZUCalibrationConstants ZUZUConstants(const VectorDouble& vecCorrectionCoeffs)
{
    CZUZUCalibrationConstants cc;
    cc.m_ccTOF = RealisticTOF();
    cc.m_nTOFIndexOffset = 3;
    cc.m_vecCorrectionCoeffs = vecCorrectionCoeffs;
    return cc;
}

} // namespace ZENIT::VNK::TEST
