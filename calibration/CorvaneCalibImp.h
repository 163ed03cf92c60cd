#pragma once

#include "calibration/CorvaneCalibrationConstants.h"
#include "calibration/TypedCalibratorImp.h"

#include <cstddef>

namespace ZENIT::VNK {

class CCorvaneCalibImp;

// Ion trap calibration (strategy 2): raw = (offset + m_dIndexStart + index) / m_dPointsPerUnit
// and mass = c0 + c1 * raw + c2 * raw^2. Index conversions need installed constants (error code
// not 100), mass conversions the calibrated status; index to raw also a non-zero
// m_dPointsPerUnit (else error code 103, result 0.0, a vector output unchanged). Scalar forms
// never allocate; vector forms size their output once.
class CCorvaneCalibImp : public CTypedCalibratorImp<CCorvaneCalibImp, CCorvaneCalibrationConstants>
{
public:
    using CCalibratorImp::Calibrate;
    using CCalibratorImp::DIndexToRaw;
    using CCalibratorImp::IndexToRaw;
    using CCalibratorImp::MassToRaw;
    using CCalibratorImp::RawToDIndex;
    using CCalibratorImp::RawToIndex;
    using CCalibratorImp::RawToMass;

    bool Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass) override;

    int IndexToRaw(const std::vector<int>& vecIndex, VectorDouble& vecRaw) override;
    double IndexToRaw(int nIndex) override;
    int RawToIndex(const VectorDouble& vecRaw, std::vector<int>& vecIndex) override;
    int RawToIndex(double dRaw) override;
    int DIndexToRaw(const VectorDouble& vecDIndex, VectorDouble& vecRaw) override;
    double DIndexToRaw(double dIndex) override;
    int RawToDIndex(const VectorDouble& vecRaw, VectorDouble& vecDIndex) override;
    double RawToDIndex(double dRaw) override;

    int RawToMass(const VectorDouble& vecRaw, VectorDouble& vecMass) override;
    double RawToMass(double dRaw) override;
    int MassToRaw(const VectorDouble& vecMass, VectorDouble& vecRaw) override;
    double MassToRaw(double dMass) override;

    int IndexRangeToMass(int nFirstIndex, std::size_t nCount, VectorDouble& vecMass) override;

    int SetMainCalibConstants(double dC0, double dC1, double dC2, int nMode) override;
    int GetMainCalibConstants(double& dC0, double& dC1, double& dC2, int& nMode) const override;

private:
    // False, with error code 103 and the trace, when m_dPointsPerUnit is 0.0: the index-to-raw
    // directions divide by it.
    bool HasIndexScale(const char* szTrace);
};

} // namespace ZENIT::VNK
