#pragma once

#include "calibration/CalibratorImp.h"

#include <memory>
#include <utility>

namespace ZENIT::VNK {

// The constants management every strategy shares: a current record (the one conversions use)
// and a saved record of the strategy's own constants class TConstants, cloning, and the
// install, fetch, save, restore and switch operations. Records of another class are refused
// with std::bad_cast before anything changes.
template <class TDerived, class TConstants>
class CTypedCalibratorImp : public CCalibratorImp
{
public:
    using Constants = TConstants;

    std::unique_ptr<CCalibratorImp> Clone() const override
    {
        return std::make_unique<TDerived>(static_cast<const TDerived&>(*this));
    }

    void SetCalibConstants(const CCalibrationConstants& cc) override
    {
        const TConstants& typed = dynamic_cast<const TConstants&>(cc);
        CCalibratorImp::SetCalibConstants(typed);
        m_cc = typed;
        MarkCalibrated();
    }

    void GetCalibConstants(CCalibrationConstants& cc) const override { dynamic_cast<TConstants&>(cc) = m_cc; }
    void GetSavedCalibConstants(CCalibrationConstants& cc) const override
    {
        dynamic_cast<TConstants&>(cc) = m_ccSaved;
    }

    void SaveCalibConstants() override { m_ccSaved = m_cc; }

    int RestoreCalibConstants() override
    {
        m_cc = m_ccSaved;
        MarkCalibrated();
        return kCalibOk;
    }

    void SwitchCalibConstants() override { std::swap(m_cc, m_ccSaved); }

    const TConstants& GetConstants() const { return m_cc; }

protected:
    TConstants m_ccSaved;
    TConstants m_cc;
};

// The main constants of records that hold c0, c1 and c2 with the fit modes 0 to 2: a mode out of
// range changes nothing, records 104 and gives false.
template <class TConstants>
bool StorePolynomialMainConstants(CCalibratorImp& imp, TConstants& cc, double dC0, double dC1, double dC2, int nMode)
{
    if (nMode < 0 || nMode > kCalibModeMaxPolynomial) {
        imp.SetCalibrationError(kCalibInvalidMode);
        return false;
    }
    cc.c0 = dC0;
    cc.c1 = dC1;
    cc.c2 = dC2;
    cc.m_nCalibMode = nMode;
    return true;
}

// Returns the mode.
template <class TConstants>
int LoadPolynomialMainConstants(const TConstants& cc, double& dC0, double& dC1, double& dC2, int& nMode)
{
    dC0 = cc.c0;
    dC1 = cc.c1;
    dC2 = cc.c2;
    nMode = cc.m_nCalibMode;
    return nMode;
}

} // namespace ZENIT::VNK
