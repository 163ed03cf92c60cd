#pragma once
// MSSpectra: the spectra of an open analysis, 1-based. One MSSpectrum per spectrum is made
// when the collection is initialised; spectra that a later count finds are added by Item. The
// collection only grows.

#include <vector>

#include "AccessLayer.h"
#include "AutomationObject.h"
#include "Pelidor.h"

class CMSSpectra : public CAutomationObject<IMSSpectra> {
public:
  CMSSpectra();

  // Takes a share of the analysis and a spectra object of its own, then makes the children.
  HRESULT Init(const AnalysisAccessPtr& pAnalysis);

  STDMETHODIMP get_Count(LONG* pVal) override;
  STDMETHODIMP get__NewEnum(IUnknown** pVal) override;
  STDMETHODIMP get_Item(LONG index, IMSSpectrum** pVal) override;

protected:
  void FinalRelease() override;

private:
  // Adds the spectra beyond the children made so far; a failed count makes none.
  HRESULT MakeChildren();
  HRESULT MakeSpectrum(int nIndex, IMSSpectrum** ppSpectrum);

  std::vector<IMSSpectrum*> m_vecChildren;
  SpectraAccessPtr m_pSpectra;
};
