#pragma once

#include <vector>

namespace ZENIT::VNK {

using VectorDouble = std::vector<double>;

// Constants common to every calibration strategy: the optional precise-mass correction (its
// coefficients and domain, and whether conversions apply it) and the fit mode. A plain record;
// copies are deep. Each strategy's own record derives from it and reports its strategy ID.
class CCalibrationConstants
{
public:
    static constexpr double kDefaultMassRangeLow = 500.0;
    static constexpr double kDefaultMassRangeHigh = 3000.0;
    static constexpr int kDefaultCalibMode = -1;

    virtual ~CCalibrationConstants() = default;
    CCalibrationConstants() = default;
    CCalibrationConstants(const CCalibrationConstants&) = default;
    CCalibrationConstants& operator=(const CCalibrationConstants&) = default;

    // The strategy this record belongs to; ID_UNDEF for the base record.
    virtual int GetStrategyID() const;

    bool operator==(const CCalibrationConstants&) const = default;

    VectorDouble m_vecPreciseMassCoeffs;
    double m_dMassRangeLow = kDefaultMassRangeLow;
    double m_dMassRangeHigh = kDefaultMassRangeHigh;
    int m_nCalibMode = kDefaultCalibMode;
    bool m_bPreciseMass = false;
    int m_nAuxiliary = 0; // carried along for the caller, never interpreted here
};

} // namespace ZENIT::VNK
