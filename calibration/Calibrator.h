#pragma once

#include "calibration/CalibrationCodes.h"
#include "calibration/CalibrationConstants.h"
#include "calibration/CalibratorImp.h"

#include <climits>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <vector>

namespace ZENIT::VNK {

// The calibrator callers hold: owns one strategy chosen by ID and converts between data point
// index, raw value and mass through it. Never throws; failures are error codes (100 until
// constants are installed, 101 for a caught exception) and neutral results. Results of index
// conversions are clamped to the index range when one is set. One thread at a time.
class CCalibrator
{
public:
    explicit CCalibrator(int nID);
    CCalibrator(const CCalibrator& other);
    CCalibrator& operator=(const CCalibrator& other);
    ~CCalibrator();

    // Replaces the strategy by a new, uncalibrated one; ID_UNDEF or an unknown ID leave the
    // calibrator without a strategy (and the ID as it was).
    void SetStrategy(int nID);
    // A copy of the strategy, or null when there is none.
    std::unique_ptr<CCalibratorImp> GetStrategy();
    int GetStrategyID() const { return m_nStrategyID; }
    bool IsInitialized() const { return m_nCalibError != kCalibNotInitialised && m_pImp != nullptr; }
    // A negative bound (or INT_MAX for the high one) leaves that side open.
    void SetIndexRange(int nLow, int nHigh);

    int SetCalibrationError(int nError);
    int GetCalibrationError();
    int ClearCalibrationError();
    bool GetCalibrationStatus();

    // Fitting; these and SetCalibConstants are the operations that bring a new calibrator into
    // use. The forms with a mode set the fit mode first.
    bool Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass);
    bool Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass, int nMode);
    bool Calibrate(const std::vector<int>& vecIndex, const VectorDouble& vecRefMass);
    bool Calibrate(const std::vector<int>& vecIndex, const VectorDouble& vecRefMass, int nMode);
    bool CalibrateDIndex(const VectorDouble& vecDIndex, const VectorDouble& vecRefMass);
    bool CalibrateDIndex(const VectorDouble& vecDIndex, const VectorDouble& vecRefMass, int nMode);
    bool Calibrate(const VectorDouble& vecAux, const VectorDouble& vecRaw, const VectorDouble& vecRefMass);
    bool Calibrate(const VectorDouble& vecAux, const VectorDouble& vecRaw, const VectorDouble& vecRefMass,
                   int nOption);

    // Constants. The records must be of the strategy's constants class (else 101). The operations
    // without a result of their own return 1, or the failure code.
    int SetCalibConstants(const CCalibrationConstants& cc);
    int GetCalibConstants(CCalibrationConstants& cc);
    int GetSavedCalibConstants(CCalibrationConstants& cc);
    int SaveCalibConstants();
    int RestoreCalibConstants();
    int SwitchCalibConstants();
    int SetMainCalibConstants(double dC0, double dC1, double dC2, int nMode);
    int GetMainCalibConstants(double& dC0, double& dC1, double& dC2, int& nMode);

    // Scalar conversions: no allocation, cheap enough for every data point.
    int RawToIndex(double dRaw);
    double RawToDIndex(double dRaw);
    double RawToMass(double dRaw);
    double MassToRaw(double dMass);
    double IndexToRaw(int nIndex);
    double DIndexToRaw(double dIndex);
    double IndexToMass(int nIndex);
    double DIndexToMass(double dIndex);
    double MassToDIndex(double dMass);

    // Vector conversions size the output to the input and return the error code.
    int RawToIndex(const VectorDouble& vecRaw, std::vector<int>& vecIndex);
    int RawToDIndex(const VectorDouble& vecRaw, VectorDouble& vecDIndex);
    int RawToMass(const VectorDouble& vecRaw, VectorDouble& vecMass);
    int MassToRaw(const VectorDouble& vecMass, VectorDouble& vecRaw);
    int IndexToRaw(const std::vector<int>& vecIndex, VectorDouble& vecRaw);
    int DIndexToRaw(const VectorDouble& vecDIndex, VectorDouble& vecRaw);
    int MassToIndex(const VectorDouble& vecMass, std::vector<int>& vecIndex);
    int MassToDIndex(const VectorDouble& vecMass, VectorDouble& vecDIndex);
    int IndexToMass(const std::vector<int>& vecIndex, VectorDouble& vecMass);
    int DIndexToMass(const VectorDouble& vecDIndex, VectorDouble& vecMass);
    // The masses of the nCount indices from nFirstIndex on, each the very double IndexToMass
    // gives for its index (the vector forms may differ in the last bit), at the cost of one call:
    // the reader's per-spectrum path. The output is sized to nCount; uninitialised, each mass is
    // IndexToMass's 0.0 and the result is 100. A range running past INT_MAX has no such masses:
    // 101, the output untouched.
    int IndexRangeToMass(int nFirstIndex, std::size_t nCount, VectorDouble& vecMass);

    // Apparent and precise masses; uninitialised, the double forms return 100.0.
    double AppMassToMass(double dAppMass);
    int AppMassToMass(VectorDouble& vecMass);
    int AppMassToMass(const VectorDouble& vecAppMass, VectorDouble& vecMass);
    double MassToAppMass(double dMass);
    int MassToAppMass(VectorDouble& vecMass);
    int MassToAppMass(const VectorDouble& vecMass, VectorDouble& vecAppMass);
    double PreciseMassToMass(double dPreciseMass);
    int PreciseMassToMass(const VectorDouble& vecPreciseMass, VectorDouble& vecMass);
    double MassToPreciseMass(double dMass);
    int MassToPreciseMass(const VectorDouble& vecMass, VectorDouble& vecPreciseMass);

    int SetIndexOffset(int nOffset);
    int GetIndexOffset();

    // Uninitialised, the double forms return kPPMUndefined.
    static constexpr double kPPMUndefined = 0x1p1023; // 8.98846567431158e307
    double CalcErrorInPPM(double dRaw, double dRefMass);
    double CalcErrorInPPM(int nIndex, double dRefMass);
    int CalcErrorInPPM(const VectorDouble& vecRaw, const VectorDouble& vecRefMass, VectorDouble& vecPPM);
    int CalcErrorInPPM(const std::vector<int>& vecIndex, const VectorDouble& vecRefMass, VectorDouble& vecPPM);

    // Turn masses (and peak widths) computed under the saved constants into masses under the
    // current constants. An uninitialised calibrator leaves them untouched and returns 100.
    int RecalibrateMass(double& dMass);
    int RecalibrateMasses(VectorDouble& vecMass);
    int RecalibrateMassWidth(double& dMass, double& dMassWidth);
    int RecalibrateMassWidths(VectorDouble& vecMass, VectorDouble& vecMassWidth);

    // Width in data points of a mass window of width dMassWidth centred on dMass; -1.0 when it
    // cannot be measured.
    int MassWidthToIndex(double dMass, double dMassWidth, double& dIndexWidth);

private:
    friend std::ostream& operator<<(std::ostream& os, const CCalibrator& cal);
    friend std::istream& operator>>(std::istream& is, CCalibrator& cal);

    template <class TResult, class TCall>
    TResult Forward(const char* szName, TResult neutral, TResult onException, TCall call) noexcept;
    template <class TResult, class TCall>
    TResult ForwardReset(const char* szName, TResult neutral, TResult onException, TCall call) noexcept;

    int ClampIndex(int nIndex) const;
    double ClampDIndex(double dIndex) const;
    double MeasureIndexWidth(double dLowMass, double dHighMass);

    std::unique_ptr<CCalibratorImp> m_pImp;
    int m_nStrategyID;
    int m_nCalibError = kCalibNotInitialised;
    bool m_bRangeSet = false;
    int m_LVI = INT_MIN;
    int m_HVI = INT_MAX;
};

} // namespace ZENIT::VNK
