#pragma once

#include "calibration/CalibrationCodes.h"
#include "calibration/Calibrator.h"
#include "calibration/IndexRounding.h"
#include "calibration/TypedCalibratorImp.h"

#include <cstddef>

namespace ZENIT::VNK {

// What the two fragment strategies share: an embedded time-of-flight calibrator that follows the
// time-of-flight part of the current constants (installed, restored or switched), index
// conversions through it (taking over its error code), and the precursor operations. TConstants
// has m_ccTOF, m_nTOFIndexOffset, m_dPrecursorMass and m_dPrecursorRaw.
template <class TDerived, class TConstants>
class CFragmentCalibImp : public CTypedCalibratorImp<TDerived, TConstants>
{
    using Base = CTypedCalibratorImp<TDerived, TConstants>;

public:
    using CCalibratorImp::DIndexToRaw;
    using CCalibratorImp::IndexToRaw;
    using CCalibratorImp::RawToDIndex;
    using CCalibratorImp::RawToIndex;

    CFragmentCalibImp() { m_calTOF.SetStrategy(kStrategyTOF); }

    void SetCalibConstants(const CCalibrationConstants& cc) override
    {
        Base::SetCalibConstants(cc);
        SyncEmbedded();
    }
    int RestoreCalibConstants() override
    {
        const int nResult = Base::RestoreCalibConstants();
        SyncEmbedded();
        return nResult;
    }
    void SwitchCalibConstants() override
    {
        Base::SwitchCalibConstants();
        SyncEmbedded();
    }

    // The main constants are those of the embedded time-of-flight record (modes 0 to 2).
    int SetMainCalibConstants(double dC0, double dC1, double dC2, int nMode) override
    {
        if (StorePolynomialMainConstants(*this, this->m_cc.m_ccTOF, dC0, dC1, dC2, nMode)) {
            this->m_cc.m_nCalibMode = nMode;
            SyncEmbedded();
        }
        return nMode;
    }
    int GetMainCalibConstants(double& dC0, double& dC1, double& dC2, int& nMode) const override
    {
        return LoadPolynomialMainConstants(this->m_cc.m_ccTOF, dC0, dC1, dC2, nMode);
    }

    // The strategy's own index offset comes on top of the embedded calibrator's.
    double DIndexToRaw(double dIndex) override
    {
        return TakeEmbeddedError(m_calTOF.DIndexToRaw(dIndex + static_cast<double>(this->m_nIndexOffset)));
    }
    double IndexToRaw(int nIndex) override { return DIndexToRaw(static_cast<double>(nIndex)); }
    double RawToDIndex(double dRaw) override
    {
        return TakeEmbeddedError(m_calTOF.RawToDIndex(dRaw)) - static_cast<double>(this->m_nIndexOffset);
    }
    int RawToIndex(double dRaw) override { return TruncateToIndex(RawToDIndex(dRaw) + 0.5); }

    // Records the precursor whose fragments the following conversions are about.
    int SetPrecursor(double dPrecursorMass, double dPrecursorRaw, int /*nSegment*/, int /*nOption*/) override
    {
        this->m_cc.m_dPrecursorMass = dPrecursorMass;
        this->m_cc.m_dPrecursorRaw = dPrecursorRaw;
        return kCalibOk;
    }

    // Records the precursor and converts the fragment raw values from position nFirst on; a
    // position outside the vector gives no masses and 102.
    int CalcFragmentMasses(double dPrecursorMass, const VectorDouble& vecRaw, VectorDouble& vecMass, int nFirst,
                           int nOption) override
    {
        vecMass.clear();
        if (nFirst < 0 || static_cast<std::size_t>(nFirst) > vecRaw.size())
            return kCalibLengthMismatch;
        SetPrecursor(dPrecursorMass, this->m_cc.m_dPrecursorRaw, 0, nOption);
        vecMass.reserve(vecRaw.size() - static_cast<std::size_t>(nFirst));
        for (std::size_t k = static_cast<std::size_t>(nFirst); k < vecRaw.size(); ++k)
            vecMass.push_back(this->RawToMass(vecRaw[k]));
        return this->GetCalibrationError();
    }

    const CCalibrator& GetEmbeddedCalibrator() const { return m_calTOF; }

protected:
    double TakeEmbeddedError(double dResult)
    {
        this->SetCalibrationError(m_calTOF.GetCalibrationError());
        return dResult;
    }

    void SyncEmbedded()
    {
        m_calTOF.SetCalibConstants(this->m_cc.m_ccTOF);
        m_calTOF.SetIndexOffset(this->m_cc.m_nTOFIndexOffset);
    }

    CCalibrator m_calTOF{ID_UNDEF};
};

} // namespace ZENIT::VNK
