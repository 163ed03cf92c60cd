#pragma once

#include "calibration/CalibrationCodes.h"
#include "calibration/CalibrationConstants.h"
#include "calibration/Function.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ZENIT::VNK {

// Base of every calibration strategy: converts between data point index, raw instrument value
// and mass, fits constants from reference points and keeps an error code (100 until constants
// are installed or fitted) and a calibration status. Operations report by error code; only
// installing constants of the wrong class (std::bad_cast) or running out of memory throws.
class CCalibratorImp
{
public:
    CCalibratorImp() = default;
    CCalibratorImp(const CCalibratorImp& other);
    CCalibratorImp& operator=(const CCalibratorImp& other);
    virtual ~CCalibratorImp();

    virtual std::unique_ptr<CCalibratorImp> Clone() const = 0;

    // Fitting. Every form but the two-vector one records its outcome as the status. vecAux
    // carries per-point values that no strategy here uses; the options are likewise unused.
    virtual bool Calibrate(const VectorDouble& vecAux, const VectorDouble& vecRaw, const VectorDouble& vecRefMass,
                           int nOption);
    virtual bool Calibrate(const VectorDouble& vecAux, const VectorDouble& vecRaw, const VectorDouble& vecRefMass);
    virtual bool Calibrate(const std::vector<int>& vecIndex, const VectorDouble& vecRefMass, int nOption);
    virtual bool Calibrate(const VectorDouble& vecRaw, const VectorDouble& vecRefMass) = 0;
    virtual bool CalibrateDIndex(const VectorDouble& vecDIndex, const VectorDouble& vecRefMass, int nOption);

    // Index and raw scales. The vector forms size their output to the input.
    virtual int IndexToRaw(const std::vector<int>& vecIndex, VectorDouble& vecRaw);
    virtual double IndexToRaw(int nIndex) = 0;
    virtual int RawToIndex(const VectorDouble& vecRaw, std::vector<int>& vecIndex);
    virtual int RawToIndex(double dRaw) = 0;
    virtual int DIndexToRaw(const VectorDouble& vecDIndex, VectorDouble& vecRaw);
    virtual double DIndexToRaw(double dIndex) = 0;
    virtual int RawToDIndex(const VectorDouble& vecRaw, VectorDouble& vecDIndex);
    virtual double RawToDIndex(double dRaw) = 0;

    // Raw and mass scales; the vector forms return the error code.
    virtual int RawToMass(const VectorDouble& vecRaw, VectorDouble& vecMass);
    virtual double RawToMass(double dRaw) = 0;
    virtual int MassToRaw(const VectorDouble& vecMass, VectorDouble& vecRaw);
    virtual double MassToRaw(double dMass) = 0;

    // Masses of the nCount indices from nFirstIndex on, each exactly RawToMass(IndexToRaw(index))
    // with the scalar forms (the vector forms may round differently), in one call; the output
    // is sized to nCount. Returns the error code. All the indices must be ints. The base runs
    // the scalar forms per index; a strategy overrides it only with the same arithmetic inlined.
    virtual int IndexRangeToMass(int nFirstIndex, std::size_t nCount, VectorDouble& vecMass);

    // Apparent mass: the identity except for fragment strategies.
    virtual int AppMassToMass(VectorDouble& vecMass);
    virtual int AppMassToMass(const VectorDouble& vecAppMass, VectorDouble& vecMass);
    virtual double AppMassToMass(double dAppMass);
    virtual int MassToAppMass(VectorDouble& vecMass);
    virtual int MassToAppMass(const VectorDouble& vecMass, VectorDouble& vecAppMass);
    virtual double MassToAppMass(double dMass);

    virtual int SetCalibrationError(int nError);
    virtual int GetCalibrationError() const;
    virtual bool GetCalibrationStatus() const;

    // Installs the precise-mass correction part of the record; strategies extend it to take the
    // whole record (which must be of their own constants class).
    virtual void SetCalibConstants(const CCalibrationConstants& cc);
    virtual void GetCalibConstants(CCalibrationConstants& cc) const = 0;
    virtual void GetSavedCalibConstants(CCalibrationConstants& cc) const = 0;
    virtual int SetMainCalibConstants(double dC0, double dC1, double dC2, int nMode) = 0;
    virtual int GetMainCalibConstants(double& dC0, double& dC1, double& dC2, int& nMode) const = 0;
    virtual void SaveCalibConstants() = 0;
    virtual int RestoreCalibConstants() = 0;
    virtual void SwitchCalibConstants() = 0;

    // Fragment strategies only: masses of fragments of a precursor, and the precursor itself.
    // The base clears the output and succeeds.
    virtual int CalcFragmentMasses(double dPrecursorMass, const VectorDouble& vecRaw, VectorDouble& vecMass,
                                   int nFirst, int nOption);
    virtual int SetPrecursor(double dPrecursorMass, double dPrecursorRaw, int nSegment, int nOption);

    void SetIndexOffset(int nOffset) { m_nIndexOffset = nOffset; }
    int GetIndexOffset() const { return m_nIndexOffset; }

    // The correction maps a precise mass to the mass the uncorrected constants give; outside
    // its domain, and without one, both directions are the identity.
    double PreciseMassToMass(double dPreciseMass) const;
    double MassToPreciseMass(double dMass) const;
    void PreciseMassToMass(const VectorDouble& vecIn, VectorDouble& vecOut) const;
    void MassToPreciseMass(const VectorDouble& vecIn, VectorDouble& vecOut) const;
    bool HasPreciseMassFunction() const { return m_pPreciseMassFunction != nullptr; }

    // Deviation of calibrated from reference masses in parts per million. The vector forms stop
    // after the first pair that leaves the strategy uncalibrated; they return the error code.
    double CalcErrorInPPM(double dRaw, double dRefMass);
    double CalcErrorInPPM(int nIndex, double dRefMass);
    int CalcErrorInPPM(const VectorDouble& vecRaw, const VectorDouble& vecRefMass, VectorDouble& vecPPM);
    int CalcErrorInPPM(const std::vector<int>& vecIndex, const VectorDouble& vecRefMass, VectorDouble& vecPPM);

protected:
    // After constants were installed or fitted: calibrated, and a "not initialised" code is
    // cleared (other codes stay for the caller to see).
    void MarkCalibrated();
    // Guards of the conversions: false (with error code 100 and the trace) when the mass scale
    // is not calibrated, or when no constants were installed for the index scale.
    bool RequireCalibrated(const char* szTrace) { return m_bCalibrated || ReportNotCalibrated(szTrace); }
    bool RequireConstants(const char* szTrace) const
    {
        return m_nCalibError != kCalibNotInitialised || ReportNoConstants(szTrace);
    }

private:
    // The slow paths of the guards; both return false.
    bool ReportNotCalibrated(const char* szTrace);
    bool ReportNoConstants(const char* szTrace) const;

    template <class TPoint>
    int CalcErrorsInPPM(const std::vector<TPoint>& vecPoints, const VectorDouble& vecRefMass, VectorDouble& vecPPM);

protected:

    int m_nCalibError = kCalibNotInitialised;
    bool m_bCalibrated = false;
    int m_nIndexOffset = 0;
    std::unique_ptr<CFunction> m_pPreciseMassFunction;
    double m_dPreciseSearchWidth = 1.0;
    double m_dPreciseMassLow = 0.0;
    double m_dPreciseMassHigh = 0.0;
};

} // namespace ZENIT::VNK
