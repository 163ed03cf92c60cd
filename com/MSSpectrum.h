#pragma once
// MSSpectrum: one spectrum of the analysis, by its 0-based index in the access layer: X/Y
// values as line or profile data, MS/MS level, retention time, precursor masses and its
// parameter collection.

#include "AccessLayer.h"
#include "AutomationObject.h"
#include "Pelidor.h"

class CMSSpectrum : public CAutomationObject<IMSSpectrum> {
public:
  CMSSpectrum();

  // A spectrum whose parameter collection cannot be created still works, without parameters.
  HRESULT Init(const SpectraAccessPtr& pSpectra, int nIndex);

  STDMETHODIMP GetXYValues(LONG bProfile, VARIANT* pXValues, VARIANT* pYValues,
                           LONG* ElemCount) override;
  STDMETHODIMP get_MSMSLevel(LONG* pVal) override;
  STDMETHODIMP get_RetentionTime(double* pVal) override;
  STDMETHODIMP GetPrecursors(VARIANT* pVal, LONG* PrecCount) override;
  STDMETHODIMP get_MSSpectrumParameters(IMSSpectrumParameters** pVal) override;

protected:
  void FinalRelease() override;

private:
  SpectraAccessPtr m_pSpectra;
  int m_nIndex = 0;
  IMSSpectrumParameters* m_pParameters = nullptr;
};
