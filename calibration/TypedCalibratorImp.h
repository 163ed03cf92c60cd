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

} // namespace ZENIT::VNK
